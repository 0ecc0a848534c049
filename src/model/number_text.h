#pragma once
// Locale-independent reading and writing of numbers, and saturating conversions.
// Every number the program parses or prints goes through here.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// Reads the whole of `text` (no trimming) as a decimal number: an optional sign, digits with at
// most one point (".5" and "5." count), an optional exponent, or inf/infinity/nan in any case.
// Overflow reads as an infinity and underflow as zero.
std::optional<double> parse_decimal(std::string_view text);

// Exactly `decimals` digits after the point, correctly rounded ("-0.00" keeps its sign).
std::string fixed_decimal_text(double x, int decimals);

// `x` with at most ten decimals and no trailing zeros or point, free of binary noise: when the
// shortest text that reads back as `x` is plain and has at most ten decimals, that text is used.
std::string ten_decimal_text(double x);

// The shortest text that reads back as `x` (may use an exponent).
std::string shortest_number_text(double x);

// Text that reads back as exactly `x`, sign of zero included: ten_decimal_text where that is
// exact, so familiar numbers keep their familiar text, else the shortest text ("1e-20").
std::string exact_number_text(double x);

// Decimal digits of an integer.
std::string integer_text(std::int64_t value);
std::string integer_text(std::uint64_t value);

// Reads a plain run of ASCII digits (no sign); nothing when empty, not digits, or too large.
std::optional<std::uint64_t> parse_unsigned(std::string_view text);

// Converts to an integer type, truncating toward zero; NaN gives 0 and values out of range
// give the nearest limit.
template <class Int>
Int saturating_cast(double x) {
  static_assert(std::numeric_limits<Int>::is_integer);
  if (std::isnan(x)) return 0;
  // Both limits as doubles: max() rounds up to a power of two, so compare with >=.
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (x <= lo) return std::numeric_limits<Int>::min();
  if (x >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);
}

}  // namespace quillo
