#pragma once
// A cell's number format: its kind and, for Currency, Date and Time, one parameter; the one
// text form in which formats are stored and carried, and the labels shown in menus.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/currency.h"

namespace quillo {

// Stored discriminants: the position is the value wherever a kind is a number.
enum class FormatKind : std::uint8_t {
  General,
  Number,
  Currency,
  Percent,
  Date,
  Time,
  Boolean,
  Text
};

enum class DateStyle : std::uint8_t { ISO, US, EU, Long };

enum class TimeStyle : std::uint8_t { H24, H12 };

inline constexpr std::array<DateStyle, 4> kAllDateStyles = {DateStyle::ISO, DateStyle::US,
                                                            DateStyle::EU, DateStyle::Long};
inline constexpr std::array<TimeStyle, 2> kAllTimeStyles = {TimeStyle::H24, TimeStyle::H12};

// The parameter fields matter only for their own kind: equality ignores the others, and the
// factories keep them at their first value so that copies compare and hash alike.
struct NumberFormat {
  FormatKind kind = FormatKind::General;
  Currency currency = Currency::USD;      // Currency only
  DateStyle date_style = DateStyle::ISO;  // Date only
  TimeStyle time_style = TimeStyle::H24;  // Time only

  // A kind with its parameter at the first value of its type.
  static constexpr NumberFormat of(FormatKind kind) {
    NumberFormat format;
    format.kind = kind;
    return format;
  }
  static constexpr NumberFormat of_currency(Currency currency) {
    NumberFormat format = of(FormatKind::Currency);
    format.currency = currency;
    return format;
  }
  static constexpr NumberFormat of_date(DateStyle style) {
    NumberFormat format = of(FormatKind::Date);
    format.date_style = style;
    return format;
  }
  static constexpr NumberFormat of_time(TimeStyle style) {
    NumberFormat format = of(FormatKind::Time);
    format.time_style = style;
    return format;
  }

  friend constexpr bool operator==(const NumberFormat& a, const NumberFormat& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
      case FormatKind::Currency:
        return a.currency == b.currency;
      case FormatKind::Date:
        return a.date_style == b.date_style;
      case FormatKind::Time:
        return a.time_style == b.time_style;
      default:
        return true;
    }
  }
};

// The stored text: "general", "number", "currency:EUR", "percent", "date:Long", "time:H12",
// "boolean" or "text" (twenty texts in all).
std::string number_format_key(const NumberFormat& format);

// Reads any text, never failing: unknown kinds read as General, unknown parameters as the
// first value of their type, or as `default_currency` for currencies.
NumberFormat parse_number_format_key(std::string_view text, Currency default_currency);

// parse_number_format_key with USD as the default currency.
NumberFormat parse_number_format(std::string_view text);

// True for the twenty texts that number_format_key writes, and only for them.
bool is_canonical_number_format_key(std::string_view text);

// Menu and status label: "General", "Currency (JPY)", "Date" (no style) ...
std::string number_format_label(const NumberFormat& format);

// Names as the stored texts and the JSON forms write them: "ISO", "US", "EU", "Long";
// "H24", "H12". The readers are exact and case-sensitive.
std::string_view date_style_name(DateStyle style);
std::string_view time_style_name(TimeStyle style);
std::optional<DateStyle> date_style_from_name(std::string_view text);
std::optional<TimeStyle> time_style_from_name(std::string_view text);

// Diagnostic forms inside the debug text of actions: a currency prints its code, a date style
// "Iso", "Us", "Eu" or "Long", a clock "H24" or "H12".
std::string_view debug_name(Currency currency);
std::string_view debug_name(DateStyle style);
std::string_view debug_name(TimeStyle style);

}  // namespace quillo
