#pragma once
// Typed cell input: the text a user commits (or pastes, or imports) becomes the raw input to
// store and the number format the input implies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/currency.h"
#include "model/number_format.h"

namespace quillo {

struct CellInput {
  std::string raw;
  NumberFormat format;

  friend bool operator==(const CellInput&, const CellInput&) = default;
};

// Formulas, quoted text, TRUE/FALSE, percentages, currency amounts, ISO and slash dates, times,
// grouped and plain numbers, else text, tried in that order. Numbers are stored as
// text that reads back as the same double; `effective_currency` decides what "$" and "¥" mean.
CellInput parse_cell_input(std::string_view text, Currency effective_currency);

// A number as typed: trimmed, "(5)" meaning -5, every "," dropped, then a plain decimal.
std::optional<double> parse_numeric_text(std::string_view text);

// The currency a typed symbol names: the effective currency when it is that currency's own
// symbol ("$" under CAD is CAD), else the symbol's usual currency, else the effective one.
Currency detect_currency(std::string_view symbol, Currency effective_currency);

// Year 1-9999, month 1-12, day 1-31; the day is not checked against the month.
bool valid_date_parts(std::int64_t year, std::int64_t month, std::int64_t day);

}  // namespace quillo
