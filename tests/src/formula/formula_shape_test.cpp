#include "formula/formula_shape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillo {
namespace {

// A formula's key, or nothing ("") when it has no shape, with its numbers.
struct Shape {
  bool shaped = false;
  std::string key;
  std::vector<double> numbers;
};
Shape shape_of(std::string_view text, CellCoord origin) {
  Shape shape;
  shape.shaped = formula_shape_key(text, origin, shape.key, shape.numbers);
  return shape;
}

// A text matches a key exactly when writing its own key gives that key, and then it reads the
// same numbers. Texts are built from fragments that end names, numbers, strings and
// references at every kind of neighbour, and each is matched against its neighbour's key (a
// variant that differs in one fragment, at another row) and against its own key elsewhere.
TEST(FormulaShape, MatchingAKeyAgreesWithWritingOne) {
  const std::vector<std::string> fragments = {
      "A1",       "$A$1",   "A$1",      "$A1",  "B2",   "b2",    "XFD1",
      "XFE1",     "ABCD1",  "A0",       "SUM",  "sum",  "LOG10", "FALSE",
      "_x",       "A1.B",   "(",        ")",    ",",    ";",     " ",
      "\t",       "+",      "-",        "&",    ":",    "1",     "15",
      "1.5",      ".5",     "1e3",      "2E+1", "1e",   "1.2.3", "007",
      "\"x\"",    "\"A1\"", "\"\"\"\"", "\"",   "\x01", "\x02",  std::string(1, '\0'),
      "\xc2\xa0", "%",
  };
  std::mt19937 random(7);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::size_t> parts(1 + pick(8));
    for (std::size_t& part : parts) part = pick(fragments.size());
    std::vector<std::size_t> variant = parts;
    variant[pick(variant.size())] = pick(fragments.size());
    std::string a, b;
    for (const std::size_t part : parts) a += fragments[part];
    for (const std::size_t part : variant) b += fragments[part];
    const CellCoord origin{static_cast<std::uint32_t>(pick(4)),
                           static_cast<std::uint32_t>(pick(4))};
    const CellCoord below{origin.col, origin.row + 1};
    const Shape key = shape_of(a, origin);
    if (!key.shaped) continue;
    for (const auto& [text, at] :
         {std::pair{b, below}, std::pair{a, below}, std::pair{b, origin}}) {
      SCOPED_TRACE(testing::Message() << "key of \"" << a << "\", text \"" << text << "\"");
      const Shape own = shape_of(text, at);
      std::vector<double> numbers;
      const bool matches = has_shape_key(text, at, key.key, numbers);
      const bool same = own.shaped && own.key == key.key;
      ASSERT_EQ(matches, same);
      if (matches) {
        ASSERT_EQ(numbers, own.numbers);
        ++matched;
      }
    }
  }
  EXPECT_GT(matched, 1000);  // the cases reach the matcher's success path often

  // A run longer than one record holds is split in two, and matched whole.
  const std::string long_text = "\"" + std::string(70000, 'x') + "\"&A1";
  const Shape key = shape_of(long_text, {0, 0});
  ASSERT_TRUE(key.shaped);
  std::vector<double> numbers;
  EXPECT_TRUE(has_shape_key(long_text, {0, 0}, key.key, numbers));
  EXPECT_FALSE(has_shape_key(long_text, {0, 1}, key.key, numbers));  // A1 lies elsewhere from there
  for (const std::size_t at : {std::size_t{1}, std::size_t{65534}, std::size_t{65536}}) {
    std::string changed = long_text;
    changed[at] = 'y';
    EXPECT_FALSE(has_shape_key(changed, {0, 0}, key.key, numbers)) << at;
  }
}

}  // namespace
}  // namespace quillo
