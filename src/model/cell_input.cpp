/*
 * Turns committed cell text into the raw string to store and the number format it implies.
 * parse_cell_input trims the text and tries one rule after another; each rule returns nothing when
 * it does not apply, so the first rule that answers wins. Every numeric rule ends in number_input,
 * which stores an exact number text beside the rule's format. Anything no rule claims is kept as
 * entered, untrimmed, with the Text format.
 */
#include "model/cell_input.h"

#include <array>
#include <limits>
#include <vector>

#include "model/cell_value.h"
#include "model/literal_value.h"
#include "model/number_text.h"
#include "model/serial_date.h"
#include "model/unicode.h"

namespace quillo {

namespace {

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// An optional sign and digits, within the 64-bit range.
std::optional<std::int64_t> parse_signed_integer(std::string_view text) {
  text = trim_white_space(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto magnitude = parse_unsigned(text);
  if (!magnitude) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // A negative sign allows one more than the largest int64, so "-9223372036854775808" still reads.
  if (*magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  // The subtraction wraps in unsigned arithmetic and the cast brings it back: a magnitude of 5
  // becomes -5, and the extra one becomes the int64 minimum.
  if (negative) return static_cast<std::int64_t>(0 - *magnitude);
  return static_cast<std::int64_t>(*magnitude);
}

// Splits at every separator; stops after four parts, as no rule takes more than three.
std::vector<std::string_view> split_all(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    // With "1/2/3/4/5" the parts are "1", "2", "3" and "4", and the rest is dropped; four parts
    // are enough for callers that want two or three to refuse it. An empty text gives one empty
    // part.
    if (at == std::string_view::npos || parts.size() == 4) return parts;
    start = at + 1;
  }
}

// The stored text reads back as the very double typed (or computed from a date or time); what
// the cell shows is the format's business.
CellInput number_input(double n, NumberFormat format) {
  // Zero, including negative zero, is stored as "0".
  return CellInput{n == 0 ? std::string("0") : exact_number_text(n), format};
}

std::optional<CellInput> date_input(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (!valid_date_parts(year, month, day)) return std::nullopt;
  return number_input(serial_from_date(year, month, day), NumberFormat::of_date(DateStyle::ISO));
}

std::optional<CellInput> percent_input(std::string_view t) {
  if (!t.ends_with('%')) return std::nullopt;
  const auto n = parse_numeric_text(t.substr(0, t.size() - 1));
  if (!n) return std::nullopt;
  // "50%" reads 50 and stores 0.5 with the Percent format.
  return number_input(*n / 100, NumberFormat::of(FormatKind::Percent));
}

constexpr std::array<std::string_view, 9> kTypedCodes = {"CHF", "EUR", "USD", "GBP", "JPY",
                                                         "CAD", "AUD", "CNY", "INR"};
constexpr std::array<std::string_view, 5> kTypedSymbols = {"$", "€", "£", "¥", "₹"};

// The amount beside `marker` at either end of t.
std::optional<std::string_view> amount_beside(std::string_view t, std::string_view marker) {
  if (t.starts_with(marker)) return t.substr(marker.size());
  if (t.ends_with(marker)) return t.substr(0, t.size() - marker.size());
  return std::nullopt;
}

std::optional<CellInput> currency_input(std::string_view t, Currency effective) {
  // The first code or symbol found decides; an amount that is no number ends the rule.
  for (std::string_view code : kTypedCodes) {
    if (const auto amount = amount_beside(t, code)) {
      const auto n = parse_numeric_text(*amount);
      if (!n) return std::nullopt;
      return number_input(*n, NumberFormat::of_currency(*currency_from_name(code)));
    }
  }
  for (std::string_view symbol : kTypedSymbols) {
    if (const auto amount = amount_beside(t, symbol)) {
      const auto n = parse_numeric_text(*amount);
      if (!n) return std::nullopt;
      return number_input(*n, NumberFormat::of_currency(detect_currency(symbol, effective)));
    }
  }
  return std::nullopt;
}

std::optional<CellInput> iso_date_input(std::string_view t) {
  // Only the first two dashes split the text. A year with a leading "-" leaves an empty year part,
  // and a further dash stays in the day part, which then fails to parse.
  const std::size_t first = t.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = t.substr(first + 1);
  const std::size_t second = rest.find('-');
  if (second == std::string_view::npos) return std::nullopt;
  const auto year = parse_signed_integer(t.substr(0, first));
  const auto month = parse_signed_integer(rest.substr(0, second));
  const auto day = parse_signed_integer(rest.substr(second + 1));
  if (!year || !month || !day) return std::nullopt;
  return date_input(*year, *month, *day);
}

std::optional<CellInput> slash_date_input(std::string_view t) {
  const auto parts = split_all(t, '/');
  if (parts.size() != 3) return std::nullopt;
  const auto first = parse_signed_integer(parts[0]);
  const auto second = parse_signed_integer(parts[1]);
  const auto year = parse_signed_integer(parts[2]);
  if (!first || !second || !year) return std::nullopt;
  // Month first, then day first when that is no valid date: "13/5/y" has no month 13 and so reads
  // as month 5, day 13.
  if (auto month_first = date_input(*year, *first, *second)) return month_first;
  return date_input(*year, *second, *first);
}

std::optional<CellInput> time_input(std::string_view t) {
  enum class Half { None, Morning, Afternoon } half = Half::None;
  // The suffix matches only in all upper or all lower case, with or without a space before it.
  if (t.ends_with("PM") || t.ends_with("pm")) {
    half = Half::Afternoon;
  } else if (t.ends_with("AM") || t.ends_with("am")) {
    half = Half::Morning;
  }
  if (half != Half::None) t = trim_white_space(t.substr(0, t.size() - 2));
  const auto parts = split_all(t, ':');
  if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
  const auto hours = parse_signed_integer(parts[0]);
  const auto minutes = parse_signed_integer(parts[1]);
  const auto seconds = parts.size() == 3 ? parse_signed_integer(parts[2]) : std::int64_t{0};
  if (!hours || !minutes || !seconds) return std::nullopt;
  if (*minutes < 0 || *minutes > 59 || *seconds < 0 || *seconds > 59) return std::nullopt;
  std::int64_t hour = *hours;
  if (half == Half::None) {
    if (hour < 0 || hour > 23) return std::nullopt;
  } else {
    if (hour < 1 || hour > 12) return std::nullopt;
    // 12 AM is hour 0 and 12 PM is hour 12, so "2:30 PM" is hour 14.
    if (hour == 12) hour = 0;
    if (half == Half::Afternoon) hour += 12;
  }
  // A fraction of a day: "6:00" is 21600 / 86400 = 0.25.
  const double serial = static_cast<double>(*seconds + *minutes * 60 + hour * 3600) / 86400;
  return number_input(serial, NumberFormat::of_time(TimeStyle::H24));
}

// A "," inside t with an ASCII digit on both sides.
bool has_digit_group_comma(std::string_view t) {
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] == ',' && is_ascii_digit(t[i - 1]) && is_ascii_digit(t[i + 1])) return true;
  }
  return false;
}

}  // namespace

std::optional<double> parse_numeric_text(std::string_view text) {
  std::string_view t = trim_white_space(text);
  if (t.empty()) return std::nullopt;
  bool negate = false;
  // "(1,234)" reads as -1234. Every comma is dropped, not only those between digit groups, so
  // "1,2,3" reads as 123.
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    t = t.substr(1, t.size() - 2);
    negate = true;
  }
  std::string without_commas;
  without_commas.reserve(t.size());
  for (char c : t) {
    if (c != ',') without_commas += c;
  }
  const auto n = parse_decimal(trim_white_space(without_commas));
  if (!n) return std::nullopt;
  return negate ? -*n : *n;
}

Currency detect_currency(std::string_view symbol, Currency effective_currency) {
  if (symbol == currency_symbol(effective_currency)) return effective_currency;
  return currency_from_symbol(symbol).value_or(effective_currency);
}

bool valid_date_parts(std::int64_t year, std::int64_t month, std::int64_t day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

CellInput parse_cell_input(std::string_view text, Currency effective_currency) {
  const std::string_view t = trim_white_space(text);
  // Formulas and blank input keep the text as given, untrimmed.
  if (t.empty() || t.starts_with('=')) {
    return CellInput{std::string(text), NumberFormat::of(FormatKind::General)};
  }
  // The quoted text stays a text: what follows the apostrophe is kept behind it when it would
  // otherwise read as a number, a truth value or a formula ("'0123", "'=1+1").
  if (t.size() > 1 && t.starts_with('\'')) {
    return CellInput{text_cell_input(t.substr(1)), NumberFormat::of(FormatKind::Text)};
  }
  // Only texts of at most five characters can spell TRUE or FALSE. The stored spelling is upper
  // case, so "true" becomes "TRUE".
  if (t.size() <= 5) {
    const std::string upper = ascii_upper(t);
    if (upper == "TRUE" || upper == "FALSE") {
      return CellInput{upper, NumberFormat::of(FormatKind::Boolean)};
    }
  }
  if (auto percent = percent_input(t)) return *percent;
  if (auto amount = currency_input(t, effective_currency)) return *amount;
  if (t.find('-') != std::string_view::npos) {
    if (auto date = iso_date_input(t)) return *date;
  }
  if (auto date = slash_date_input(t)) return *date;
  if (auto time = time_input(t)) return *time;
  // A comma between digits marks a grouped number and picks the Number format, so "1,234" stores
  // 1234; "1234" and "-5" take General.
  if (has_digit_group_comma(t)) {
    if (const auto n = parse_numeric_text(t)) {
      return number_input(*n, NumberFormat::of(FormatKind::Number));
    }
  } else if (const auto n = parse_numeric_text(t)) {
    return number_input(*n, NumberFormat::of(FormatKind::General));
  }
  return CellInput{std::string(text), NumberFormat::of(FormatKind::Text)};
}

}  // namespace quillo
