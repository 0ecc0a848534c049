/*
 * Renders a number under TEXT's format string with either a date-time renderer or a number
 * renderer. format_text_function lower-cases the whole format first. If the result mentions y, d,
 * h or mmm, it is walked token by token against the serial's date and time parts. Otherwise
 * number_format reads the original format for decimal places, grouping, percent and a leading
 * dollar. Both renderers give back nothing once the output would pass max_bytes.
 */
#include "formula/text_format.h"

#include <fmt/format.h>

#include <algorithm>

#include "model/display_text.h"
#include "model/number_text.h"
#include "model/serial_date.h"
#include "model/unicode.h"

namespace quillo {

namespace {

constexpr std::string_view kMonthNames[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::optional<std::string> number_format(std::string_view format, double x, std::size_t max_bytes) {
  const bool percent = contains(format, "%");
  // Percent scales the value before rounding, so 0.125 under "0.0%" is formatted as 12.5 and then
  // shown as "12.5%".
  if (percent) x *= 100;
  std::size_t decimals = 0;
  // The places are the 0s and #s after the first point, up to a second point if there is one;
  // "#,##0.00" gives 2, and "0.00.0" also gives 2.
  if (const std::size_t point = format.find('.'); point != std::string_view::npos) {
    const std::size_t end = std::min(format.find('.', point + 1), format.size());
    const std::string_view fraction = format.substr(point + 1, end - point - 1);
    decimals = static_cast<std::size_t>(std::count_if(fraction.begin(), fraction.end(),
                                                      [](char c) { return c == '0' || c == '#'; }));
  }
  // The integral digits of a double need at most 309 places and their commas 103 more.
  if (decimals + 420 > max_bytes) return std::nullopt;
  const int places = static_cast<int>(decimals);
  // A comma anywhere in the format turns on grouping, not only a comma in the integral part.
  std::string text =
      contains(format, ",") ? format_number_grouped(places, x) : fixed_decimal_text(x, places);
  if (percent) text += '%';
  // The dollar goes in front after the percent sign was appended, so "$0%" shows 0.5 as "$50%".
  if (trim_white_space(format).starts_with('$')) {
    // GCC 12 reports a bogus overlapping copy of 2^63 bytes inside the inlined insert (GCC bug
    // 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    text.insert(0, "$");
#pragma GCC diagnostic pop
  }
  if (text.size() > max_bytes) return std::nullopt;
  return text;
}

// The first letters of the tokens of date_format.
constexpr bool is_date_token_start(char c) {
  return c == 'a' || c == 'y' || c == 'm' || c == 'h' || c == 's' || c == 'd';
}

// Whether a lower-cased format shows a date or a time: it has a y, a d, an h or "mmm".
bool is_date_format(std::string_view lower) {
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const char c = lower[i];
    if (c == 'y' || c == 'd' || c == 'h') return true;
    // A lone "m" or "mm" does not make a date format, so "mm:ss" (no y, d or h) is read as a
    // number format.
    if (c == 'm' && lower.substr(i, 3) == "mmm") return true;
  }
  return false;
}

// What fmt's "{:0W}" writes (or "{}" for a width of 1), without its parsing for the common case.
void append_padded(std::string& out, std::int64_t value, int width) {
  // fmt's zero padding counts the minus sign in the width: -42 at width 5 becomes "-0042".
  if (value < 0) {
    out += width == 1 ? fmt::format("{}", value) : fmt::format("{:0{}}", value, width);
    return;
  }
  // Twenty places hold any non-negative int64, whose largest value has 19 digits.
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  // Zeros fill up to the width, but a wider value is not cut: year 12345 at width 4 stays "12345".
  for (int i = count; i < width; ++i) out += '0';
  while (count > 0) out += digits[--count];
}

std::optional<std::string> date_format(std::string_view lower, double x, std::size_t max_bytes) {
  const DateParts date = date_parts_from_serial(x);
  const TimeOfDay time = time_of_day_from_serial(x);
  const bool twelve_hour = contains(lower, "am/pm");
  // On the twelve-hour clock, hours 0 and 12 show as 12, and 13 shows as 1.
  const int hour_shown = twelve_hour ? (time.hours % 12 == 0 ? 12 : time.hours % 12) : time.hours;
  // The clamp keeps any month from the serial conversion within the twelve names.
  const std::string_view month_name = kMonthNames[std::clamp(date.month, 1, 12) - 1];
  std::string out;
  // Set by an hour token or a colon so that a following m or mm means minutes; other characters
  // keep it, and a y, d or m token clears it.
  bool minutes = false;
  for (std::size_t i = 0; i < lower.size();) {
    const std::string_view rest = lower.substr(i);
    // Tokens are a few bytes: compared inline, and only where a token letter starts.
    const auto take = [&](std::string_view token) {
      if (rest.size() < token.size()) return false;
      for (std::size_t k = 0; k < token.size(); ++k) {
        if (rest[k] != token[k]) return false;
      }
      i += token.size();
      return true;
    };
    if (!is_date_token_start(lower[i])) {
      if (lower[i] == ':') minutes = true;
      out += lower[i++];
      if (out.size() > max_bytes) return std::nullopt;
      continue;
    }
    // Longer tokens are tried before their prefixes, so "yyyy" is never read as two "yy", and
    // "mmmm" is tried before "mmm", "mm" and "m".
    if (take("am/pm")) {
      out += time.hours < 12 ? "AM" : "PM";
    } else if (take("yyyy")) {
      append_padded(out, date.year, 4);
      minutes = false;
    } else if (take("yy")) {
      // The year is kept non-negative modulo 100: 2024 gives 24, and year -5 gives 95.
      append_padded(out, ((date.year % 100) + 100) % 100, 2);
      minutes = false;
    } else if (take("mmmm")) {
      out += month_name;
    } else if (take("mmm")) {
      out += month_name.substr(0, 3);
    } else if (take("hh")) {
      append_padded(out, hour_shown, 2);
      minutes = true;
    } else if (take("h")) {
      append_padded(out, hour_shown, 1);
      minutes = true;
    } else if (take("ss")) {
      append_padded(out, time.seconds, 2);
    } else if (take("dd")) {
      append_padded(out, date.day, 2);
      minutes = false;
    } else if (take("d")) {
      append_padded(out, date.day, 1);
      minutes = false;
    } else if (take("mm")) {
      // In "hh:mm" this shows minutes; in "yyyy-mm" it shows the month.
      append_padded(out, minutes ? time.minutes : date.month, 2);
      minutes = false;
    } else if (take("m")) {
      append_padded(out, minutes ? time.minutes : date.month, 1);
      minutes = false;
    } else {
      // A token letter that starts no token, such as a lone "y", "s" or "a", is copied as written.
      if (lower[i] == ':') minutes = true;
      out += lower[i++];
    }
    if (out.size() > max_bytes) return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> format_text_function(std::string_view format, double x,
                                                std::size_t max_bytes) {
  const std::string lower = to_lower_full(format);
  // Detection reads the lower-cased text, so "YYYY" and "Mmm" count; number formatting gets the
  // format as typed.
  if (is_date_format(lower)) return date_format(lower, x, max_bytes);
  return number_format(format, x, max_bytes);
}

}  // namespace quillo
