/*
 * Tests CellValue, the value a cell holds, and the free functions that convert, compare and print
 * it. Values come from the named factories (number, text, boolean, error) or from the default
 * constructor, which gives the empty value. Each test checks one conversion against a table of
 * expected results, including the coercions between kinds: empty reads as 0 and as "", TRUE as 1,
 * and numeric texts as their numbers. The cases pin down NaN, infinities, negative zero and texts
 * with NUL bytes inside.
 */
#include "model/cell_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace quillo {
namespace {

// Shared by the conversion, comparison and printing cases below.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Short builders that keep the case tables below readable.
CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }

// Texts of every length around the in-place limit, with bytes that end C strings, survive
// copies, moves, assignments over other texts and a growing vector; a moved-from value is empty.
TEST(CellValue, TextsKeepTheirBytesThroughCopiesAndMoves) {
  std::vector<std::string> texts;
  std::vector<std::size_t> lengths(17);
  std::iota(lengths.begin(), lengths.end(), 0);  // every length held in place, and past it
  // Adds texts far longer than the 0 to 16 range, making 19 lengths in all.
  lengths.insert(lengths.end(), {100, 70000});
  for (const std::size_t length : lengths) {
    std::string s(length, 'x');
    for (std::size_t i = 0; i < length; ++i) {
      // A NUL sits at every index i where i % 7 == 3; length 11, for example, has NULs at indices
      // 3 and 10. Any copy that stopped at the first NUL would fail the comparisons below.
      s[i] = static_cast<char>(i % 7 == 3 ? '\0' : 'a' + i % 26);
    }
    texts.push_back(s);
  }
  std::vector<CellValue> values;
  for (const auto& s : texts) {
    CellValue v = CellValue::text(s);
    CellValue copy = v;
    ASSERT_EQ(copy.as_text(), s);
    CellValue moved = std::move(v);
    // The source of a move must read as empty afterwards, whatever length it held.
    EXPECT_TRUE(v.is_empty());
    EXPECT_EQ(moved, copy);
    // Every length is then assigned over a value holding the 70000-byte text.
    copy = CellValue::text(texts.back());  // a long text over whatever was there
    copy = moved;
    // Assigning the value to itself through a reference must leave the text unchanged.
    const CellValue& same = copy;
    copy = same;
    EXPECT_EQ(copy.as_text(), s);
    values.push_back(std::move(moved));
    values.push_back(num(static_cast<double>(s.size())));
  }
  // All 38 values move one slot along. Text i is then at index 1 + 2i and its length, as a number,
  // at 2 + 2i.
  values.insert(values.begin(), CellValue::boolean(true));  // moves every value along
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(values[1 + 2 * i].as_text(), texts[i]);
    EXPECT_EQ(values[2 + 2 * i].as_number(), static_cast<double>(texts[i].size()));
  }
  EXPECT_TRUE(values[0].as_bool());
  EXPECT_EQ(CellValue::error(FormulaError::Cycle).as_error(), FormulaError::Cycle);
  // The empty text is a different value from the empty cell, and texts that differ by one trailing
  // byte are unequal.
  EXPECT_NE(CellValue::text(""), CellValue());
  EXPECT_NE(CellValue::text(std::string(15, 'a')), CellValue::text(std::string(14, 'a')));
}

TEST(CellValue, ErrorNamesInStoredOrder) {
  // Listed in enumerator order, so the cast of i in the loop picks the matching name.
  const char* names[] = {"#DIV/0!", "#NAME?", "#REF!", "#VALUE!", "#N/A", "#NUM!", "#CYCLE!", "#ERROR!"};
  for (int i = 0; i < kFormulaErrorCount; ++i) {
    EXPECT_STREQ(formula_error_name(static_cast<FormulaError>(i)), names[i]);
  }
}

TEST(CellValue, ToNumber) {
  // Spaces, tabs and no-break spaces around the text are trimmed, but a text made only of them
  // gives no number, as the loop below checks.
  EXPECT_EQ(value_to_number(txt(" 12.5\u00A0")), 12.5);
  EXPECT_EQ(value_to_number(txt("1e3")), 1000);
  EXPECT_EQ(value_to_number(txt("INF")), kInf);
  EXPECT_EQ(value_to_number(CellValue()), 0);
  EXPECT_EQ(value_to_number(CellValue::boolean(true)), 1);
  EXPECT_EQ(value_to_number(txt(".5")), 0.5);
  EXPECT_EQ(value_to_number(txt("5.")), 5);
  EXPECT_EQ(value_to_number(txt("+5")), 5);
  // -1e400 lies beyond the double range, and it reads as -infinity instead of failing.
  EXPECT_EQ(value_to_number(txt("\t-1e400 ")), -kInf);
  // The sign of "-0" is kept, so the result is negative zero and not plain 0.
  EXPECT_TRUE(std::signbit(*value_to_number(txt("-0"))));
  EXPECT_TRUE(std::isnan(*value_to_number(txt(" nan "))));
  EXPECT_TRUE(std::isnan(*value_to_number(num(kNaN))));
  // Each of these gives no result: thousands separators, percent and currency signs, hex, inner
  // spaces, a bare exponent or a lone dot. An error value gives no result either.
  for (const char* text : {"1,000", "12%", "", "   ", "abc", "0x1A", "1 000", "$5", "1e", ".",
                           "- 1", "\u00A0"}) {
    EXPECT_FALSE(value_to_number(txt(text))) << text;
  }
  EXPECT_FALSE(value_to_number(CellValue::error(FormulaError::Value)));
}

TEST(CellValue, ToBool) {
  // A non-empty text is TRUE unless it is "false" in some letter case; " false", "no" and "0" are
  // TRUE. A number is TRUE unless zero, so NaN is TRUE and -0.0 is FALSE. Empty and error values
  // are FALSE.
  const struct {
    CellValue value;
    bool expected;
  } cases[] = {
      {txt("true"), true},   {txt("True"), true},    {txt("TRUE"), true},
      {txt("false"), false}, {txt(""), false},       {txt("no"), true},
      {txt(" false"), true}, {txt("0"), true},       {num(kNaN), true},
      {num(-0.0), false},    {CellValue(), false},   {CellValue::error(FormulaError::NotAvailable), false},
  };
  // Each failure message prints the case through value_to_text.
  for (const auto& c : cases) EXPECT_EQ(value_to_bool(c.value), c.expected) << value_to_text(c.value);
}

TEST(CellValue, Equality) {
  // The empty value matches both 0 and "0", so it is compared as the number 0.
  EXPECT_TRUE(values_equal(CellValue(), num(0)));
  EXPECT_TRUE(values_equal(CellValue(), txt("0")));
  EXPECT_TRUE(values_equal(CellValue::boolean(true), num(1)));
  EXPECT_TRUE(values_equal(txt("10"), num(10)));
  // Letter case is ignored for ASCII letters, but not for the accented pair below.
  EXPECT_TRUE(values_equal(txt("abc"), txt("ABC")));
  EXPECT_FALSE(values_equal(txt("é"), txt("É")));
  // NaN never equals itself, while the two zeros do match.
  EXPECT_FALSE(values_equal(num(kNaN), num(kNaN)));
  EXPECT_TRUE(values_equal(num(0.0), num(-0.0)));
  // TRUE reads as 1, the text "TRUE" as no number: both fall back to their texts.
  EXPECT_TRUE(values_equal(CellValue::boolean(true), txt("true")));
  EXPECT_FALSE(values_equal(txt("abc"), txt("abcd")));
  // An error value equals the text of its name in any letter case.
  EXPECT_TRUE(values_equal(CellValue::error(FormulaError::NotAvailable), txt("#n/a")));
}

TEST(CellValue, Comparisons) {
  // compare_values returns a boolean CellValue. Unlike values_equal, its Eq is case sensitive, and
  // Lt orders texts by code, so "B" comes before "a".
  EXPECT_EQ(compare_values(BinaryOp::Eq, txt("abc"), txt("ABC")), CellValue::boolean(false));
  EXPECT_EQ(compare_values(BinaryOp::Lt, txt("B"), txt("a")), CellValue::boolean(true));
  // A numeric text and a number compare as numbers, and a number sorts below any text that is not
  // a number.
  EXPECT_EQ(compare_values(BinaryOp::Gt, txt("10"), num(9)), CellValue::boolean(true));
  EXPECT_EQ(compare_values(BinaryOp::Lt, num(5), txt("abc")), CellValue::boolean(true));
  EXPECT_EQ(compare_values(BinaryOp::Lt, txt("ab"), txt("abc")), CellValue::boolean(true));
  EXPECT_EQ(compare_values(BinaryOp::Le, CellValue(), txt("")), CellValue::boolean(true));
  // A NaN operand and an operator that does not compare both give the #VALUE! error.
  EXPECT_EQ(compare_values(BinaryOp::Lt, num(kNaN), num(1)), CellValue::error(FormulaError::Value));
  EXPECT_EQ(compare_values(BinaryOp::Add, num(1), num(1)), CellValue::error(FormulaError::Value));
  // Texts that differ only in case count as less-or-equal in both directions. NaN counts as
  // less-or-equal to nothing.
  EXPECT_TRUE(value_le_ignore_case(txt("Apple"), txt("apple")));
  EXPECT_TRUE(value_le_ignore_case(txt("apple"), txt("Apple")));
  EXPECT_FALSE(value_le_ignore_case(num(kNaN), num(1)));
}

// Whole numbers print in full, 1e15 and 1.5e15 included. Fractions round to ten decimals, so 1.0 /
// 3 gives 0.3333333333 and 0.1 + 0.2 prints as 0.3. 1e-11 rounds away but keeps its sign as "-0",
// whereas -0.0 itself prints "0".
TEST(CellValue, GeneralNumberText) {
  const struct {
    double x;
    const char* expected;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {42, "42"},
      {-7, "-7"},
      {999999999999999, "999999999999999"},
      {1e15, "1000000000000000"},
      {-1e15, "-1000000000000000"},
      {-999999999999999, "-999999999999999"},
      {999999999999999.5, "999999999999999.5"},
      {1e-10, "0.0000000001"},
      {0.5, "0.5"},
      {1500000000000000, "1500000000000000"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.3333333333"},
      {2.0 / 3, "0.6666666667"},
      {1234567.891, "1234567.891"},
      {1e-11, "0"},
      {-1e-11, "-0"},
      {kNaN, "#NUM!"},
      {kInf, "∞"},
      {-kInf, "-∞"},
  };
  for (const auto& c : cases) EXPECT_EQ(general_number_text(c.x), c.expected) << c.x;
  // These two spell infinity as "inf" instead of the ∞ sign that general_number_text shows.
  EXPECT_EQ(plain_number_text(kInf), "inf");
  EXPECT_EQ(number_input_text(-kInf), "-inf");
  EXPECT_EQ(number_input_text(12.5), "12.5");
}

}  // namespace
}  // namespace quillo
