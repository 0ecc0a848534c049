/*
 * Turns a cell value into its one-line display: non-numbers show themselves, and numbers follow
 * the format's kind. Grouped decimals and currency amounts both go through group_digits, which
 * rounds half-up in binary, has fixed_decimal_text write the digits and groups the integer part;
 * join_digits then adds the caller's decimal mark. Date and time text comes from the serial_date
 * helpers.
 */
#include "model/display_text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "model/number_text.h"
#include "model/serial_date.h"

namespace quillo {

namespace {

constexpr int kMaxDecimals = 17;

// Exact powers of ten up to 10^17, so the scale never carries a rounding of its own.
constexpr std::array<double, kMaxDecimals + 1> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                                               1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A separator goes before each digit whose count of digits still to come, itself included, is a
// multiple of three; e.g. "1234567" gives 1,234,567.
std::string insert_group_separators(std::string_view digits, std::string_view separator) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 * separator.size());
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

// Integer and fraction joined by the caller's decimal mark; no mark without fraction digits.
std::string join_digits(const GroupedDigits& digits, std::string_view decimal_mark) {
  if (digits.fraction.empty()) return digits.integer;
  return fmt::format("{}{}{}", digits.integer, decimal_mark, digits.fraction);
}

}  // namespace

GroupedDigits group_digits(int decimals, std::string_view separator, double x) {
  // Decimals are clamped to 0..17 so the powers table is never indexed outside its 18 entries.
  const int d = std::clamp(decimals, 0, kMaxDecimals);
  x = std::fabs(x);
  const double scale = kPowersOfTen[static_cast<std::size_t>(d)];
  const double scaled = x * scale;
  // From 2^52 on the scaled value is already whole (adding the half would round odd values
  // up), and past the double range it would become infinity: such numbers have no fraction
  // to round, so they are written as they are.
  constexpr double kWholeFrom = 4503599627370496.0;  // 2^52
  // Dividing back by the exact scale keeps the value at its own magnitude; e.g. 1234.5 with d=0
  // gives floor(1235.0)/1 = 1235, so a half rounds up.
  const double rounded = scaled < kWholeFrom ? std::floor(scaled + 0.5) / scale : x;
  const std::string text = fixed_decimal_text(rounded, d);
  const std::size_t point = text.find('.');
  GroupedDigits out;
  out.integer = insert_group_separators(std::string_view(text).substr(0, point), separator);
  // Without a '.', find gives npos, substr takes the whole text as the integer part and the
  // fraction stays empty.
  if (point != std::string::npos) out.fraction = text.substr(point + 1);
  return out;
}

std::string format_number_grouped(int decimals, double x) {
  const std::string_view sign = x < 0 ? "-" : "";
  // The test x < 0 is false for -0 and NaN, so neither gets a sign.
  return fmt::format("{}{}", sign, join_digits(group_digits(decimals, ",", x), "."));
}

std::string format_currency(Currency currency, double x) {
  const bool euro = currency == Currency::EUR;
  // Euro swaps the marks, as in 1.234,50; yen shows no decimals and every other currency two.
  const int decimals = currency == Currency::JPY ? 0 : 2;
  const std::string number =
      join_digits(group_digits(decimals, euro ? "." : ",", x), euro ? "," : ".");
  const std::string_view sign = x < 0 ? "-" : "";
  const std::string_view symbol = currency_symbol(currency);
  // Euro and franc put the symbol after the number with a space; the rest put it between the sign
  // and the number.
  if (euro || currency == Currency::CHF) return fmt::format("{}{} {}", sign, number, symbol);
  return fmt::format("{}{}{}", sign, symbol, number);
}

std::string format_percent(double x) {
  return fixed_decimal_text(x * 100, 2) + "%";
}

std::string format_date_serial(DateStyle style, double serial) {
  const DateParts date = date_parts_from_serial(serial);
  switch (style) {
    case DateStyle::US:
      return fmt::format("{:02}/{:02}/{:04}", date.month, date.day, date.year);
    case DateStyle::EU:
      return fmt::format("{:02}/{:02}/{:04}", date.day, date.month, date.year);
    case DateStyle::Long:
      return fmt::format("{:02} {} {:04}", date.day, kMonthNames[(date.month - 1) % 12], date.year);
    // ISO leaves the switch and uses the return below, as does any value that no case lists.
    case DateStyle::ISO:
      break;
  }
  return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::string format_time_serial(TimeStyle style, double serial) {
  const std::int64_t s = day_fraction_seconds(serial);
  // Whole hours less 24 for each full day give the hour of the day; e.g. s = 64800 gives 18 - 0 =
  // 18.
  const std::int64_t hours = s / 3600 - 24 * (s / 86400);
  const std::int64_t minutes = (s % 3600) / 60;
  if (style == TimeStyle::H12) {
    const std::int64_t hour12 = hours % 12 == 0 ? 12 : hours % 12;
    return fmt::format("{}:{:02} {}", hour12, minutes, hours < 12 ? "AM" : "PM");
  }
  return fmt::format("{:02}:{:02}", hours, minutes);
}

std::string format_cell_value(const CellValue& value, const NumberFormat& format) {
  switch (value.kind()) {
    case CellValue::Kind::Empty:
      return {};
    case CellValue::Kind::Text:
      return std::string(value.as_text());
    case CellValue::Kind::Bool:
      return value.as_bool() ? "TRUE" : "FALSE";
    case CellValue::Kind::Error:
      return formula_error_name(value.as_error());
    case CellValue::Kind::Number:
      break;
  }
  const double x = value.as_number();
  switch (format.kind) {
    case FormatKind::Number:
      return format_number_grouped(2, x);
    case FormatKind::Currency:
      return format_currency(format.currency, x);
    case FormatKind::Percent:
      return format_percent(x);
    case FormatKind::Date:
      return format_date_serial(format.date_style, x);
    case FormatKind::Time:
      return format_time_serial(format.time_style, x);
    case FormatKind::Boolean:
      // Any nonzero number, NaN included, shows TRUE.
      return x != 0 ? "TRUE" : "FALSE";
    case FormatKind::General:
    case FormatKind::Text:
      break;
  }
  return general_number_text(x);
}

}  // namespace quillo
