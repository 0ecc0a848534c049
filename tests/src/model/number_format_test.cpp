/*
 * Tests NumberFormat and its text keys, the currency and style name tables, and how workbook
 * choices are merged over a Locale. all_formats lists one format per plain kind, currency, date
 * style and time style. The round-trip test expects 20 distinct canonical keys, each read back by
 * both parsers. parse_number_format_key never fails: a bad key falls back to a default for its
 * kind, or to General. Equality looks only at the parameters that the format's kind uses.
 */
#include "model/number_format.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/conventions.h"
#include "model/currency.h"
#include "model/locale.h"

namespace quillo {
namespace {

// Built from the kind list and the kAll tables, so every currency and style is covered.
std::vector<NumberFormat> all_formats() {
  std::vector<NumberFormat> formats;
  for (FormatKind kind : {FormatKind::General, FormatKind::Number, FormatKind::Percent,
                          FormatKind::Boolean, FormatKind::Text}) {
    formats.push_back(NumberFormat::of(kind));
  }
  for (Currency c : kAllCurrencies) formats.push_back(NumberFormat::of_currency(c));
  for (DateStyle s : kAllDateStyles) formats.push_back(NumberFormat::of_date(s));
  for (TimeStyle s : kAllTimeStyles) formats.push_back(NumberFormat::of_time(s));
  return formats;
}

TEST(NumberFormatKey, TwentyCanonicalTextsRoundTrip) {
  std::set<std::string> keys;
  for (const NumberFormat& format : all_formats()) {
    const std::string key = number_format_key(format);
    keys.insert(key);
    // GBP as the default currency checks that a canonical currency key yields its own currency,
    // not the default.
    EXPECT_EQ(parse_number_format_key(key, Currency::GBP), format) << key;
    // Key to format and back to key must reproduce the text exactly.
    EXPECT_EQ(number_format_key(parse_number_format(key)), key);
    EXPECT_TRUE(is_canonical_number_format_key(key)) << key;
  }
  EXPECT_EQ(keys.size(), 20u);
  EXPECT_EQ(number_format_key(NumberFormat::of_currency(Currency::EUR)), "currency:EUR");
  EXPECT_EQ(number_format_key(NumberFormat::of_date(DateStyle::Long)), "date:Long");
  EXPECT_EQ(number_format_key(NumberFormat::of_time(TimeStyle::H12)), "time:H12");
  EXPECT_EQ(number_format_key(NumberFormat{}), "general");
}

TEST(NumberFormatKey, ReadsEveryTextWithoutFailing) {
  // A missing or unknown currency code takes the given default, while a known code in any letter
  // case is used; " EUR" with a space is unknown. Date and time styles are case sensitive, and
  // extra fields spoil them, so ISO and H24 are the fallbacks. Kinds without parameters ignore
  // what follows the colon. The kind name itself must be lowercase and unpadded, or the result is
  // General.
  const struct {
    const char* text;
    Currency default_currency;
    NumberFormat expected;
  } cases[] = {
      {"currency:XYZ", Currency::USD, NumberFormat::of_currency(Currency::USD)},
      {"currency", Currency::USD, NumberFormat::of_currency(Currency::USD)},
      {"currency:", Currency::USD, NumberFormat::of_currency(Currency::USD)},
      {"currency:XYZ", Currency::GBP, NumberFormat::of_currency(Currency::GBP)},
      {"currency", Currency::GBP, NumberFormat::of_currency(Currency::GBP)},
      {"currency:", Currency::GBP, NumberFormat::of_currency(Currency::GBP)},
      {"currency:eur", Currency::USD, NumberFormat::of_currency(Currency::EUR)},
      {"currency:eur", Currency::GBP, NumberFormat::of_currency(Currency::EUR)},
      {"currency: EUR", Currency::GBP, NumberFormat::of_currency(Currency::GBP)},
      {"date:us", Currency::USD, NumberFormat::of_date(DateStyle::ISO)},
      {"date:US:x", Currency::USD, NumberFormat::of_date(DateStyle::ISO)},
      {"date", Currency::USD, NumberFormat::of_date(DateStyle::ISO)},
      {"date:EU", Currency::USD, NumberFormat::of_date(DateStyle::EU)},
      {"time:h12", Currency::USD, NumberFormat::of_time(TimeStyle::H24)},
      {"time:H12", Currency::USD, NumberFormat::of_time(TimeStyle::H12)},
      {"number:5", Currency::USD, NumberFormat::of(FormatKind::Number)},
      {"percent:", Currency::USD, NumberFormat::of(FormatKind::Percent)},
      {"boolean", Currency::USD, NumberFormat::of(FormatKind::Boolean)},
      {"text:x:y", Currency::USD, NumberFormat::of(FormatKind::Text)},
      {"NUMBER", Currency::USD, NumberFormat::of(FormatKind::General)},
      {"Number", Currency::USD, NumberFormat::of(FormatKind::General)},
      {"", Currency::USD, NumberFormat::of(FormatKind::General)},
      {"general:x", Currency::USD, NumberFormat::of(FormatKind::General)},
      {":number", Currency::USD, NumberFormat::of(FormatKind::General)},
      {" number", Currency::USD, NumberFormat::of(FormatKind::General)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_number_format_key(c.text, c.default_currency), c.expected)
        << '"' << c.text << '"';
  }
}

TEST(NumberFormatKey, OnlyWrittenTextsAreCanonical) {
  // Only the exact texts that number_format_key writes count: lowercase codes, bare kinds that
  // need a parameter, extra fields, padding and capitals are all rejected.
  for (const char* text : {"currency:usd", "date", "date:iso", "General", "currency", "time",
                           "number:5", "", "general:", "text "}) {
    EXPECT_FALSE(is_canonical_number_format_key(text)) << '"' << text << '"';
  }
}

TEST(NumberFormat, EqualityIgnoresParametersOfOtherKinds) {
  // Fields of other kinds set by hand must not affect equality.
  NumberFormat a = NumberFormat::of(FormatKind::Number);
  a.currency = Currency::INR;
  a.date_style = DateStyle::Long;
  EXPECT_EQ(a, NumberFormat::of(FormatKind::Number));
  NumberFormat b = NumberFormat::of_currency(Currency::EUR);
  b.date_style = DateStyle::US;
  EXPECT_EQ(b, NumberFormat::of_currency(Currency::EUR));
  EXPECT_NE(b, NumberFormat::of_currency(Currency::GBP));
  EXPECT_NE(NumberFormat::of_date(DateStyle::US), NumberFormat::of_date(DateStyle::EU));
  EXPECT_NE(NumberFormat::of(FormatKind::Number), NumberFormat::of(FormatKind::Percent));
}

TEST(NumberFormatLabel, NamesCurrencyCodeOnly) {
  const struct {
    NumberFormat format;
    const char* label;
  } cases[] = {
      {NumberFormat::of(FormatKind::General), "General"},
      {NumberFormat::of(FormatKind::Number), "Number"},
      {NumberFormat::of_currency(Currency::USD), "Currency (USD)"},
      {NumberFormat::of_currency(Currency::JPY), "Currency (JPY)"},
      {NumberFormat::of(FormatKind::Percent), "Percent"},
      {NumberFormat::of_date(DateStyle::Long), "Date"},
      {NumberFormat::of_time(TimeStyle::H12), "Time"},
      {NumberFormat::of(FormatKind::Boolean), "Boolean"},
      {NumberFormat::of(FormatKind::Text), "Text"},
  };
  // The label names only the kind, plus the code for currencies; date and time styles are not
  // named.
  for (const auto& c : cases) EXPECT_EQ(number_format_label(c.format), c.label);
}

TEST(Currency, CodesSymbolsAndReaders) {
  const struct {
    Currency currency;
    const char* code;
    const char* symbol;
  } rows[] = {
      {Currency::USD, "USD", "$"}, {Currency::EUR, "EUR", "€"},   {Currency::GBP, "GBP", "£"},
      {Currency::JPY, "JPY", "¥"}, {Currency::CHF, "CHF", "CHF"}, {Currency::CAD, "CAD", "$"},
      {Currency::AUD, "AUD", "$"}, {Currency::CNY, "CNY", "¥"},   {Currency::INR, "INR", "₹"},
  };
  // Each code reads back through both readers, and debug_name gives the same code.
  for (const auto& r : rows) {
    EXPECT_EQ(currency_code(r.currency), r.code);
    EXPECT_EQ(currency_symbol(r.currency), r.symbol);
    EXPECT_EQ(debug_name(r.currency), r.code);
    EXPECT_EQ(parse_currency_code(r.code), r.currency);
    EXPECT_EQ(currency_from_name(r.code), r.currency);
  }
  // parse_currency_code ignores letter case but takes no padding, partial or extra letters;
  // currency_from_name needs the exact uppercase code.
  EXPECT_EQ(parse_currency_code("usd"), Currency::USD);
  EXPECT_EQ(parse_currency_code("Usd"), Currency::USD);
  EXPECT_EQ(currency_from_name("usd"), std::nullopt);
  for (const char* text : {"", " USD", "USD ", "US", "USDX", "XYZ"}) {
    EXPECT_EQ(parse_currency_code(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(Currency, FromSymbolKnowsOnlyTheTypedSymbols) {
  // A symbol shared by several currencies maps to one of them: "$" gives USD, not CAD or AUD, and
  // "¥" gives JPY, not CNY. EUR and CHF also accept their codes. Other codes, lowercase and padded
  // text are rejected.
  EXPECT_EQ(currency_from_symbol("$"), Currency::USD);
  EXPECT_EQ(currency_from_symbol("€"), Currency::EUR);
  EXPECT_EQ(currency_from_symbol("EUR"), Currency::EUR);
  EXPECT_EQ(currency_from_symbol("£"), Currency::GBP);
  EXPECT_EQ(currency_from_symbol("¥"), Currency::JPY);
  EXPECT_EQ(currency_from_symbol("CHF"), Currency::CHF);
  EXPECT_EQ(currency_from_symbol("₹"), Currency::INR);
  for (const char* text : {"USD", "GBP", "INR", "JPY", " $", "$ ", "eur", ""}) {
    EXPECT_EQ(currency_from_symbol(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(StyleNames, StoredAndDebugForms) {
  // Stored date-style names differ from the debug names, and only the stored forms read back. Time
  // and measurement names are case sensitive too.
  const char* stored[] = {"ISO", "US", "EU", "Long"};
  const char* debug[] = {"Iso", "Us", "Eu", "Long"};
  for (std::size_t i = 0; i < kAllDateStyles.size(); ++i) {
    EXPECT_EQ(date_style_name(kAllDateStyles[i]), stored[i]);
    EXPECT_EQ(debug_name(kAllDateStyles[i]), debug[i]);
    EXPECT_EQ(date_style_from_name(stored[i]), kAllDateStyles[i]);
  }
  EXPECT_EQ(date_style_from_name("Iso"), std::nullopt);
  EXPECT_EQ(debug_name(TimeStyle::H12), "H12");
  EXPECT_EQ(time_style_from_name("h24"), std::nullopt);
  EXPECT_EQ(measurement_from_name("Imperial"), Measurement::Imperial);
  EXPECT_EQ(measurement_from_name("metric"), std::nullopt);
}

TEST(MergeStyleBytes, WorkbookChoicesOverrideLocaleFieldByField) {
  // Each field that the workbook sets replaces the Locale's; the rest come from the Locale.
  // Measurement is not part of the result, and a default Locale supplies USD.
  const Locale locale{Currency::EUR, DateStyle::EU, TimeStyle::H12, Measurement::Imperial};
  EXPECT_EQ(merge_style_bytes(locale, {.currency = Currency::GBP}),
            (EffectiveConventions{Currency::GBP, DateStyle::EU, TimeStyle::H12}));
  EXPECT_EQ(merge_style_bytes(locale, {}),
            (EffectiveConventions{Currency::EUR, DateStyle::EU, TimeStyle::H12}));
  EXPECT_EQ(
      merge_style_bytes(Locale{}, {.date_format = DateStyle::Long, .time_format = TimeStyle::H12}),
      (EffectiveConventions{Currency::USD, DateStyle::Long, TimeStyle::H12}));
}

}  // namespace
}  // namespace quillo
