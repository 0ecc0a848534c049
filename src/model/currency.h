#pragma once
// The nine currencies a cell can be shown in, with their codes and display symbols.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillo {

// Stored discriminants: the position is the value written wherever a currency is a number.
enum class Currency : std::uint8_t { USD, EUR, GBP, JPY, CHF, CAD, AUD, CNY, INR };

inline constexpr std::array<Currency, 9> kAllCurrencies = {
    Currency::USD, Currency::EUR, Currency::GBP, Currency::JPY, Currency::CHF,
    Currency::CAD, Currency::AUD, Currency::CNY, Currency::INR};

// Three-letter code, e.g. "EUR"; also the currency's diagnostic form.
std::string_view currency_code(Currency currency);

// Display symbol, e.g. "€"; several currencies share "$" and "¥".
std::string_view currency_symbol(Currency currency);

// A code with its ASCII letters in any case ("usd", "Usd"); no trimming.
std::optional<Currency> parse_currency_code(std::string_view text);

// A code exactly as written in the table ("USD"), case-sensitive.
std::optional<Currency> currency_from_name(std::string_view text);

// The symbols of typed input: "$" is USD and "¥" is JPY here; of the codes only "EUR" and
// "CHF" are recognised. Exact comparison, no trimming.
std::optional<Currency> currency_from_symbol(std::string_view text);

}  // namespace quillo
