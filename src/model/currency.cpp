/*
 * Maps each currency to its code and symbol through one table indexed by the enumerator's value,
 * so the rows must follow the enum's order. Codes are read back by scanning kAllCurrencies against
 * that table, with or without ASCII case folding; symbols are read by fixed comparisons.
 */
#include "model/currency.h"

#include "model/unicode.h"

namespace quillo {

namespace {

struct CurrencyRow {
  std::string_view code;
  std::string_view symbol;
};

constexpr std::array<CurrencyRow, 9> kRows = {{
    {"USD", "$"},
    {"EUR", "€"},
    {"GBP", "£"},
    {"JPY", "¥"},
    {"CHF", "CHF"},
    {"CAD", "$"},
    {"AUD", "$"},
    {"CNY", "¥"},
    {"INR", "₹"},
}};

const CurrencyRow& row(Currency currency) {
  const auto index = static_cast<std::size_t>(currency);
  // A value past the nine rows falls back to row 0, reading as USD.
  return kRows[index < kRows.size() ? index : 0];
}

}  // namespace

std::string_view currency_code(Currency currency) {
  return row(currency).code;
}

std::string_view currency_symbol(Currency currency) {
  return row(currency).symbol;
}

std::optional<Currency> currency_from_name(std::string_view text) {
  for (Currency currency : kAllCurrencies) {
    if (currency_code(currency) == text) return currency;
  }
  return std::nullopt;
}

std::optional<Currency> parse_currency_code(std::string_view text) {
  // For example, "eur" upper-cases to "EUR" and matches, while "euro" is refused here.
  if (text.size() != 3) return std::nullopt;
  return currency_from_name(ascii_upper(text));
}

std::optional<Currency> currency_from_symbol(std::string_view text) {
  if (text == "$") return Currency::USD;
  if (text == "€" || text == "EUR") return Currency::EUR;
  if (text == "£") return Currency::GBP;
  if (text == "¥") return Currency::JPY;
  if (text == "CHF") return Currency::CHF;
  if (text == "₹") return Currency::INR;
  return std::nullopt;
}

}  // namespace quillo
