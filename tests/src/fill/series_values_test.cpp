/*
 * Checks the fill helpers that extend a numeric series and read source cells, each by running a
 * table of inputs and expected results. Linear values, positions and digit counts take plain
 * arguments. The display text takes a FillSource built from a raw input and a computed CellValue.
 * Each failure prints the inputs that produced it.
 */
#include "fill/series_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "fill/fill_source.h"

namespace quillo {
namespace {

// Positions past 4294967295 act as that cap, so kHuge checks the capped end: {1, 2} there gives 1
// + 4294967295.
constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();

// Positions count from the first value at 0. Equal steps extend the values, so {5, 3} at 4 gives 5
// + 4 × (−2) = −3. Otherwise a least-squares line is used: {2, 4, 8} has slope 3 and intercept
// 5/3, so position 3 gives 5/3 + 9 = 32/3.
TEST(LinearSeriesValue, EqualStepsElseLeastSquares) {
  const struct {
    std::vector<double> values;
    std::uint64_t position;
    double expected;
  } cases[] = {
      {{1, 2}, 2, 3},
      {{5, 3}, 4, -3},
      {{2, 4, 8}, 3, 32.0 / 3},
      {{2, 4, 8}, 5, 50.0 / 3},
      // The binary differences of 1.1, 1.2, 1.3 are not equal, yet count as equal steps.
      {{1.1, 1.2, 1.3}, 3, 1.1 + 3 * (1.2 - 1.1)},
      {{1e12, 1e12 + 1, 1e12 + 2.0001}, 3, 1e12 + 3},
      // Off by far more than the tolerance: the line (slope 1.0005), not 1 + 3.
      {{1, 2, 3.001}, 3, 3 * 1.0005 + 2.9995 / 3},
      // A line through points that are not equally spaced.
      {{3, 1, 1}, 3, -1.0 / 3},
      {{4, 4, 4}, 9, 4},
      {{7}, 3, 7},
      {{}, 3, 0},
      // Positions stop at 4294967295, so a huge fill stays finite.
      {{1, 2}, kHuge, 4294967296.0},
      {{0, 0, 3}, kHuge, 4294967295.0 * 1.5 - 0.5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(linear_series_value(c.values, c.position), c.expected,
                1e-9 * (1 + std::fabs(c.expected)))
        << c.values.size() << " values at " << c.position;
  }
}

// A single value steps by 1 per position, so 7 at 1 gives 8 and −2.5 at 3 gives 0.5; two values
// follow their own step.
TEST(SeriesValueAt, OneValueCountsUpByPosition) {
  EXPECT_EQ(series_value_at(std::vector<double>{7}, 1), 8);
  EXPECT_EQ(series_value_at(std::vector<double>{-2.5}, 3), 0.5);
  EXPECT_EQ(series_value_at(std::vector<double>{7}, kHuge), 7 + 4294967295.0);
  EXPECT_EQ(series_value_at(std::vector<double>{1, 3}, 2), 5);
}

TEST(SeriesPosition, SourcesPlusIndexCapped) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(series_position(2, 0), 2u);
  EXPECT_EQ(series_position(3, 4), 7u);
  EXPECT_EQ(series_position(1, 4294967294u), 4294967295u);
  EXPECT_EQ(series_position(2, 4294967294u), 4294967295u);
  // kMax + kMax would wrap around size_t, yet the result still lands on the cap.
  EXPECT_EQ(series_position(kMax, kMax), 4294967295u);
  EXPECT_EQ(series_position(1, kMax), 4294967295u);
}

TEST(CountTrailingDigits, CountsAsciiDigitsAtTheEnd) {
  // Only ASCII 0 to 9 count, so a space, a sign or a non-ASCII digit ends the count from the
  // right.
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0},   {"abc", 0},    {"a12", 2}, {"123", 3},
      {"1a", 0}, {"x 0 07", 2}, {"-5", 1},  {"Q\xd9\xa3", 0},  // Arabic-Indic three
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(count_trailing_digits(text), expected) << text;
}

// A computed value shows in its own text, padding kept; with no value the raw input shows, trimmed
// of surrounding spaces.
TEST(CellDisplayText, ValueTextElseTrimmedRaw) {
  const struct {
    FillSource source;
    const char* expected;
  } cases[] = {
      {{" mon ", CellValue(), {}}, "mon"},
      {{"", CellValue(), {}}, ""},
      {{"=A1", CellValue::number(2.5), {}}, "2.5"},
      {{"x", CellValue::text(" padded "), {}}, " padded "},
      {{"true", CellValue::boolean(true), {}}, "TRUE"},
      {{"=1/0", CellValue::error(FormulaError::DivZero), {}}, "#DIV/0!"},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_display_text(c.source), c.expected) << c.source.raw;
}

}  // namespace
}  // namespace quillo
