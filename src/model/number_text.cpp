#include "model/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>

#if defined(_LIBCPP_VERSION)
#include <locale.h>
#include <clocale>
#endif

namespace quillo {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

// Converts text already checked to be a plain decimal number.
double convert_checked_decimal(std::string_view text) {
#if defined(_LIBCPP_VERSION)
  // libc++ 16 has no floating-point from_chars; strtod_l under the "C" locale reads the same.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string copy(text);
  return strtod_l(copy.c_str(), nullptr, c_locale);
#else
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone: decide between overflow and underflow by the
    // decimal exponent of the first significant digit.
    long long exponent = 0;
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
      std::string_view digits = text.substr(e + 1);
      const bool negative = !digits.empty() && digits.front() == '-';
      if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
      // Saturate rather than stop early: a long run of leading zeros in the mantissa can
      // offset a large exponent, so later digits still matter.
      for (char c : digits) {
        if (exponent < 1'000'000'000'000LL) exponent = exponent * 10 + (c - '0');
      }
      if (negative) exponent = -exponent;
    }
    const std::string_view mantissa = text.substr(0, e);
    const std::size_t point = mantissa.find('.');
    const std::size_t first = mantissa.find_first_of("123456789");
    long long position = 0;  // power of ten of the first significant digit
    const std::size_t int_end = point == std::string_view::npos ? mantissa.size() : point;
    if (first < int_end) {
      position = static_cast<long long>(int_end - first - 1);
    } else {
      position = -static_cast<long long>(first - int_end);
    }
    const bool negative = text.front() == '-';
    if (exponent + position > 0) {
      value = negative ? -std::numeric_limits<double>::infinity()
                       : std::numeric_limits<double>::infinity();
    } else {
      value = negative ? -0.0 : 0.0;
    }
  }
  (void)ptr;
  return value;
#endif
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (equals_ignoring_ascii_case(body, "inf") || equals_ignoring_ascii_case(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_ascii_case(body, "nan")) {
    return negative ? -std::numeric_limits<double>::quiet_NaN()
                    : std::numeric_limits<double>::quiet_NaN();
  }
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < body.size() && is_digit(body[i])) ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_digit(body[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < body.size() && is_digit(body[i])) ++i;
    if (i == exponent_start) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  // from_chars takes no leading '+', so convert the unsigned body and apply the sign.
  const double magnitude = convert_checked_decimal(body);
  return negative ? -magnitude : magnitude;
}

std::string fixed_decimal_text(double x, int decimals) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // 309 integer digits, a sign, a point and the decimals; few decimals fit on the stack, so
  // the usual call allocates no more than its result.
  constexpr int kStackDecimals = 30;
  if (decimals >= 0 && decimals <= kStackDecimals) {
    std::array<char, 330 + kStackDecimals> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
  }
  std::string out(330 + static_cast<std::size_t>(decimals), '\0');
  const auto result =
      std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::fixed, decimals);
  out.resize(static_cast<std::size_t>(result.ptr - out.data()));
  return out;
}

std::string shortest_number_text(double x) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
  return std::string(buffer.data(), result.ptr);
}

std::string ten_decimal_text(double x) {
  if (std::isfinite(x)) {
    const std::string shortest = shortest_number_text(x);
    if (shortest.find_first_of("eE") == std::string::npos) {
      const std::size_t point = shortest.find('.');
      if (point == std::string::npos || shortest.size() - point - 1 <= 10) return shortest;
    }
  }
  std::string text = fixed_decimal_text(x, 10);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

std::string exact_number_text(double x) {
  std::string text = ten_decimal_text(x);
  const auto back = parse_decimal(text);
  // Past 20 digits the plain text only spells out binary digits: 1e300 stays 1e+300.
  if (text.size() <= 20 && back &&
      std::bit_cast<std::uint64_t>(*back) == std::bit_cast<std::uint64_t>(x)) {
    return text;
  }
  if (std::isnan(x)) return text;
  return shortest_number_text(x);
}

std::string integer_text(std::int64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string integer_text(std::uint64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace quillo
