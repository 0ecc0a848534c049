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
  if (percent) x *= 100;
  std::size_t decimals = 0;
  if (const std::size_t point = format.find('.'); point != std::string_view::npos) {
    const std::size_t end = std::min(format.find('.', point + 1), format.size());
    const std::string_view fraction = format.substr(point + 1, end - point - 1);
    decimals = static_cast<std::size_t>(std::count_if(fraction.begin(), fraction.end(),
                                                      [](char c) { return c == '0' || c == '#'; }));
  }
  // The integral digits of a double need at most 309 places and their commas 103 more.
  if (decimals + 420 > max_bytes) return std::nullopt;
  const int places = static_cast<int>(decimals);
  std::string text =
      contains(format, ",") ? format_number_grouped(places, x) : fixed_decimal_text(x, places);
  if (percent) text += '%';
  if (trim_white_space(format).starts_with('$')) text.insert(0, "$");
  if (text.size() > max_bytes) return std::nullopt;
  return text;
}

std::optional<std::string> date_format(std::string_view lower, double x, std::size_t max_bytes) {
  const DateParts date = date_parts_from_serial(x);
  const TimeOfDay time = time_of_day_from_serial(x);
  const bool twelve_hour = contains(lower, "am/pm");
  const int hour_shown = twelve_hour ? (time.hours % 12 == 0 ? 12 : time.hours % 12) : time.hours;
  const std::string_view month_name = kMonthNames[std::clamp(date.month, 1, 12) - 1];
  std::string out;
  bool minutes = false;
  for (std::size_t i = 0; i < lower.size();) {
    const std::string_view rest = lower.substr(i);
    const auto take = [&](std::string_view token) {
      if (!rest.starts_with(token)) return false;
      i += token.size();
      return true;
    };
    if (take("am/pm")) {
      out += time.hours < 12 ? "AM" : "PM";
    } else if (take("yyyy")) {
      out += fmt::format("{:04}", date.year);
      minutes = false;
    } else if (take("yy")) {
      out += fmt::format("{:02}", ((date.year % 100) + 100) % 100);
      minutes = false;
    } else if (take("mmmm")) {
      out += month_name;
    } else if (take("mmm")) {
      out += month_name.substr(0, 3);
    } else if (take("hh")) {
      out += fmt::format("{:02}", hour_shown);
      minutes = true;
    } else if (take("h")) {
      out += fmt::format("{}", hour_shown);
      minutes = true;
    } else if (take("ss")) {
      out += fmt::format("{:02}", time.seconds);
    } else if (take("dd")) {
      out += fmt::format("{:02}", date.day);
      minutes = false;
    } else if (take("d")) {
      out += fmt::format("{}", date.day);
      minutes = false;
    } else if (take("mm")) {
      out += fmt::format("{:02}", minutes ? time.minutes : date.month);
      minutes = false;
    } else if (take("m")) {
      out += fmt::format("{}", minutes ? time.minutes : date.month);
      minutes = false;
    } else {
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
  if (contains(lower, "y") || contains(lower, "d") || contains(lower, "h") ||
      contains(lower, "mmm")) {
    return date_format(lower, x, max_bytes);
  }
  return number_format(format, x, max_bytes);
}

}  // namespace quillo
