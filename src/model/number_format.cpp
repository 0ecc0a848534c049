/*
 * Converts number formats to and from their stored text and builds their menu labels. Enum values
 * index parallel name tables through the bounds-checked helper at, so each table's order must
 * follow its enum. Writing gives the kind word, plus a colon and the parameter name for Currency,
 * Date and Time. Reading splits at the first colon, matches the word exactly and falls back to
 * defaults instead of failing. Because reading never fails, canonical keys are recognised by a
 * read-then-write round trip.
 */
#include "model/number_format.h"

#include <fmt/format.h>

namespace quillo {

namespace {

// Indexed by DateStyle value, so reordering the enum or this table changes the stored texts;
// date_style_from_name searches this same table.
constexpr std::array<std::string_view, 4> kDateStyleNames = {"ISO", "US", "EU", "Long"};
constexpr std::array<std::string_view, 4> kDateStyleDebugNames = {"Iso", "Us", "Eu", "Long"};
constexpr std::array<std::string_view, 2> kTimeStyleNames = {"H24", "H12"};

// Kind words of the stored texts, in FormatKind order.
constexpr std::array<std::string_view, 8> kKindWords = {"general", "number", "currency", "percent",
                                                        "date",    "time",   "boolean",  "text"};

constexpr std::array<std::string_view, 8> kKindLabels = {"General", "Number", "Currency", "Percent",
                                                         "Date",    "Time",   "Boolean",  "Text"};

// Out-of-range values read as the first entry instead of indexing past the end: a DateStyle cast
// from 9 yields "ISO".
template <class Array, class Enum>
auto at(const Array& names, Enum value) {
  const auto index = static_cast<std::size_t>(value);
  return names[index < names.size() ? index : 0];
}

}  // namespace

std::string_view date_style_name(DateStyle style) {
  return at(kDateStyleNames, style);
}

std::string_view time_style_name(TimeStyle style) {
  return at(kTimeStyleNames, style);
}

// Exact, case-sensitive linear search over every style, so "iso" yields nothing.
std::optional<DateStyle> date_style_from_name(std::string_view text) {
  for (DateStyle style : kAllDateStyles) {
    if (date_style_name(style) == text) return style;
  }
  return std::nullopt;
}

std::optional<TimeStyle> time_style_from_name(std::string_view text) {
  for (TimeStyle style : kAllTimeStyles) {
    if (time_style_name(style) == text) return style;
  }
  return std::nullopt;
}

std::string_view debug_name(Currency currency) {
  return currency_code(currency);
}

std::string_view debug_name(DateStyle style) {
  return at(kDateStyleDebugNames, style);
}

std::string_view debug_name(TimeStyle style) {
  return time_style_name(style);
}

// General, Number, Percent, Boolean and Text write only their bare word; a Date format with style
// Long writes "date:Long".
std::string number_format_key(const NumberFormat& format) {
  const std::string_view word = at(kKindWords, format.kind);
  switch (format.kind) {
    case FormatKind::Currency:
      return fmt::format("{}:{}", word, currency_code(format.currency));
    case FormatKind::Date:
      return fmt::format("{}:{}", word, date_style_name(format.date_style));
    case FormatKind::Time:
      return fmt::format("{}:{}", word, time_style_name(format.time_style));
    default:
      return std::string(word);
  }
}

NumberFormat parse_number_format_key(std::string_view text, Currency default_currency) {
  const std::size_t colon = text.find(':');
  // With no colon, find returns npos and substr takes the whole text as the word, leaving no
  // parameter.
  const std::string_view word = text.substr(0, colon);
  const std::optional<std::string_view> parameter =
      colon == std::string_view::npos ? std::nullopt
                                      : std::optional<std::string_view>(text.substr(colon + 1));

  FormatKind kind = FormatKind::General;
  // "general" is deliberately absent from the match: it and every unknown word are General.
  for (std::size_t i = 1; i < kKindWords.size(); ++i) {
    if (kKindWords[i] == word) kind = static_cast<FormatKind>(i);
  }
  switch (kind) {
    case FormatKind::Currency: {
      // A missing or unreadable code falls back to the caller's currency: "currency" alone with
      // default EUR gives Currency EUR.
      const auto currency = parameter ? parse_currency_code(*parameter) : std::nullopt;
      return NumberFormat::of_currency(currency.value_or(default_currency));
    }
    case FormatKind::Date: {
      const auto style = parameter ? date_style_from_name(*parameter) : std::nullopt;
      return NumberFormat::of_date(style.value_or(DateStyle::ISO));
    }
    case FormatKind::Time: {
      const auto style = parameter ? time_style_from_name(*parameter) : std::nullopt;
      return NumberFormat::of_time(style.value_or(TimeStyle::H24));
    }
    default:
      return NumberFormat::of(kind);
  }
}

NumberFormat parse_number_format(std::string_view text) {
  return parse_number_format_key(text, Currency::USD);
}

// Round trip: "date" reads as Date with ISO and writes back "date:ISO", so it is not canonical;
// "Number" reads as General and writes "general".
bool is_canonical_number_format_key(std::string_view text) {
  return number_format_key(parse_number_format(text)) == text;
}

std::string number_format_label(const NumberFormat& format) {
  if (format.kind == FormatKind::Currency) {
    return fmt::format("Currency ({})", currency_code(format.currency));
  }
  return std::string(at(kKindLabels, format.kind));
}

}  // namespace quillo
