/*
 * Tests the routines that turn text into numbers and numbers into text. parse_decimal accepts only
 * signed decimal, exponent, infinity and NaN forms, with no surrounding space. ten_decimal_text
 * rounds to at most ten fractional digits and drops trailing zeros. exact_number_text produces
 * text that parse_decimal reads back to the same bits, which ties the formatter to the parser.
 * saturating_cast clamps a double into an integer type.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace quillo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ParseDecimal, AcceptsPlainDecimalForms) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"0", 0},       {"42", 42},         {"+42", 42},      {"-7", -7},         {".5", 0.5},
      {"5.", 5},      {"-.5", -0.5},      {"1e3", 1000},    {"1E+3", 1000},     {"2.5e-1", 0.25},
      {"inf", kInf},  {"Infinity", kInf}, {"-INF", -kInf},  {"1e400", kInf},    {"-1e400", -kInf},
      {"1e-400", 0},  {"0.000e999999", 0}, {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_decimal(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
  EXPECT_TRUE(std::isnan(*parse_decimal("NaN")));
  // Underflow keeps the sign. -1e-400 yields negative zero, which compares equal to 0, so signbit
  // is the only way to see it.
  EXPECT_TRUE(std::signbit(*parse_decimal("-1e-400")));
  // Leading zeros offset the exponent, whatever its length.
  const std::string tiny_mantissa = "0." + std::string(2000, '0') + "1e";
  // tiny_mantissa is 1e-2001 before its exponent. Adding 2400 gives 1e399, which overflows to
  // infinity. Adding 2100 gives exactly 1e99. Adding 1600 gives 1e-401, which underflows to 0.
  EXPECT_EQ(*parse_decimal(tiny_mantissa + "2400"), kInf);
  EXPECT_EQ(*parse_decimal(tiny_mantissa + "2100"), 1e99);
  EXPECT_EQ(*parse_decimal(tiny_mantissa + "1600"), 0);
  // The exponent here exceeds any 64-bit integer, yet the result must still be infinity rather
  // than a wrapped or small value.
  const std::string zeros_then_huge = "0." + std::string(200, '0') + "1e1000000000000000000000";
  EXPECT_EQ(*parse_decimal(zeros_then_huge), kInf);
  // The 401-digit mantissa alone is beyond double range, so the exponent must be applied before
  // converting; 1e400 times 1e-200 gives 1e200.
  EXPECT_EQ(*parse_decimal("1" + std::string(400, '0') + "e-200"), 1e200);
}

TEST(ParseDecimal, RejectsEverythingElse) {
  // Rejected forms include a bare sign or point, an exponent with no digits, separators and
  // symbols, hex, any space, a NaN payload, a partial word and a fractional exponent.
  for (const char* text : {"", "+", "-", ".", "e5", "1e", "1e+", "1,000", "12%", "$5", "0x10",
                           "1 2", " 1", "1 ", "1.2.3", "nan(1)", "infinit", "++1", "1e5.5"}) {
    EXPECT_FALSE(parse_decimal(text).has_value()) << '"' << text << '"';
  }
}

TEST(TenDecimalText, DropsBinaryNoiseAndTrailingZeros) {
  const struct {
    double x;
    const char* expected;
  } cases[] = {
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.3333333333"},
      {2.0 / 3, "0.6666666667"},
      {1234567.891, "1234567.891"},
      {1.5e15, "1500000000000000"},
      {1e-7, "0.0000001"},
      {1e-12, "0"},
      {-1e-12, "-0"},
      {2.5, "2.5"},
      {-0.125, "-0.125"},
  };
  for (const auto& c : cases) EXPECT_EQ(ten_decimal_text(c.x), c.expected) << c.x;
}

// A number from a file keeps its every bit: the familiar text where it is exact, else the
// shortest one that is.
TEST(ExactNumberText, ReadsBackAsTheSameDouble) {
  const struct {
    double x;
    const char* expected;
  } cases[] = {
      {3.14159265358979, "3.14159265358979"},
      {1e-20, "1e-20"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {1234567.891, "1234567.891"},
      {41, "41"},
      {1e15, "1000000000000000"},
      {123456789012345678.0, "123456789012345680"},
      {1e300, "1e+300"},
      {-0.0, "-0"},
      {-2.5e-7, "-0.00000025"},
  };
  for (const auto& c : cases) {
    const std::string text = exact_number_text(c.x);
    EXPECT_EQ(text, c.expected) << c.x;
    const auto back = parse_decimal(text);
    ASSERT_TRUE(back) << text;
    // Comparing bit patterns tells -0 from 0, which an equality test on doubles would not.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(c.x)) << text;
  }
}

TEST(SaturatingCast, ClampsAndMapsNanToZero) {
  EXPECT_EQ(saturating_cast<std::int32_t>(std::nan("")), 0);
  EXPECT_EQ(saturating_cast<std::int32_t>(1e20), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturating_cast<std::int32_t>(-1e20), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(saturating_cast<std::int64_t>(kInf), std::numeric_limits<std::int64_t>::max());
  // Conversion truncates toward zero, so -2.9 gives -2. A negative value for an unsigned type
  // clamps to 0.
  EXPECT_EQ(saturating_cast<std::uint32_t>(-3.5), 0u);
  EXPECT_EQ(saturating_cast<std::int64_t>(-2.9), -2);
  EXPECT_EQ(saturating_cast<std::uint64_t>(9.3e18), 9300000000000000000ull);
}

}  // namespace
}  // namespace quillo
