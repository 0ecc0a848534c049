/*
 * Feeds typed text to parse_cell_input together with an effective currency, and checks the raw
 * value kept and the number format chosen. It then tests the helpers parse_numeric_text,
 * detect_currency and valid_date_parts. The cases show how formulas, quoted text, truth values,
 * percentages, currency amounts, dates, times and plain numbers are read, and which inputs fall
 * back to text.
 */
#include "model/cell_input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/cell_value.h"
#include "model/serial_date.h"

namespace quillo {
namespace {

const NumberFormat kGeneral = NumberFormat::of(FormatKind::General);
const NumberFormat kNumber = NumberFormat::of(FormatKind::Number);
const NumberFormat kPercent = NumberFormat::of(FormatKind::Percent);
const NumberFormat kBoolean = NumberFormat::of(FormatKind::Boolean);
const NumberFormat kText = NumberFormat::of(FormatKind::Text);
const NumberFormat kIsoDate = NumberFormat::of_date(DateStyle::ISO);
const NumberFormat kTime = NumberFormat::of_time(TimeStyle::H24);

NumberFormat money(Currency c) {
  return NumberFormat::of_currency(c);
}

struct Row {
  const char* text;
  const char* raw;
  NumberFormat format;
  // Passed as the effective currency; rows that leave it out use USD.
  Currency effective = Currency::USD;
};

void expect_rows(std::initializer_list<Row> rows) {
  for (const Row& r : rows) {
    const CellInput got = parse_cell_input(r.text, r.effective);
    EXPECT_EQ(got.raw, r.raw) << '"' << r.text << '"';
    EXPECT_EQ(got.format, r.format) << '"' << r.text << "\" gave " << number_format_key(got.format);
  }
}

TEST(CellInput, FormulasQuotesAndTruthValues) {
  // Text that starts with = after optional spaces is kept exactly as typed, with the general
  // format. An apostrophe is stripped only when the rest would not read as something else. ''abc
  // keeps both apostrophes because dropping one leaves 'abc, which is itself quoted text.
  expect_rows({
      {"", "", kGeneral},
      {"   ", "   ", kGeneral},
      {"  =a1+1", "  =a1+1", kGeneral},
      {"=", "=", kGeneral},
      {"='x", "='x", kGeneral},
      {"'abc", "abc", kText},
      {" 'abc ", "abc", kText},
      // A quoted text that would read as a number, a truth value or a formula keeps its
      // apostrophe, so that it stays the text that was typed.
      {"'123", "'123", kText},
      {"'12%", "'12%", kText},
      {"'=1", "'=1", kText},
      {"''abc", "''abc", kText},
      {"''", "'", kText},
      {"'", "'", kText},
      {"true", "TRUE", kBoolean},
      {"True", "TRUE", kBoolean},
      {" FALSE ", "FALSE", kBoolean},
      {"truee", "truee", kText},
      {"'TRUE", "'TRUE", kText},
  });
}

TEST(CellInput, Percentages) {
  // A percentage is its number divided by 100, with commas dropped and parentheses negating:
  // 1,000% gives 10 and (50)% gives -0.5.
  expect_rows({
      {"50%", "0.5", kPercent},
      {"50 %", "0.5", kPercent},
      {"(50)%", "-0.5", kPercent},
      {"1,000%", "10", kPercent},
      {"12.5%", "0.125", kPercent},
      {"%", "%", kText},
      {"abc%", "abc%", kText},
      {"5%%", "5%%", kText},
      {"$5%", "$5%", kText},  // the currency rule gives up on "5%"
      {"=5%", "=5%", kGeneral},
  });
}

TEST(CellInput, CurrencyCodesAndSymbols) {
  // A bare $ or ¥ goes to the effective currency when that currency uses the symbol, and otherwise
  // to USD or JPY. A minus before the symbol makes the whole entry text, while $-5 and $(5) both
  // read as -5.
  expect_rows({
      {"$1,234.50", "1234.5", money(Currency::USD)},
      {"$1,234.50", "1234.5", money(Currency::CAD), Currency::CAD},
      {"$1,234.50", "1234.5", money(Currency::AUD), Currency::AUD},
      {"$1,234.50", "1234.5", money(Currency::USD), Currency::EUR},
      {"5 €", "5", money(Currency::EUR)},
      {"€5", "5", money(Currency::EUR)},
      {"EUR 5", "5", money(Currency::EUR)},
      {"5EUR", "5", money(Currency::EUR)},
      {"CHF 12", "12", money(Currency::CHF)},
      {"12 CHF", "12", money(Currency::CHF)},
      {"¥500", "500", money(Currency::CNY), Currency::CNY},
      {"¥500", "500", money(Currency::JPY)},
      {"¥500", "500", money(Currency::JPY), Currency::INR},
      {"£3", "3", money(Currency::GBP)},
      {"₹3", "3", money(Currency::INR)},
      {"JPY 1e3", "1000", money(Currency::JPY)},
      {"$(5)", "-5", money(Currency::USD)},
      {"$-5", "-5", money(Currency::USD)},
      {"-$5", "-$5", kText},
      {"usd 5", "usd 5", kText},
      {"USD", "USD", kText},
      {"$", "$", kText},
      // The first code found decides even when its amount is no number.
      {"CHF5 €", "CHF5 €", kText},
      {"EUR 2024-03-05", "EUR 2024-03-05", kText},
  });
}

TEST(CellInput, Dates) {
  // Dates become serials and roll over past the end of a month: 2024-02-30 becomes March 1, serial
  // 45352, as the check below confirms. With slashes the month comes first unless the first part
  // is over 12. So 03/05/2024 is March 5, while 13/05/2024 is May 13, serial 45425.
  expect_rows({
      {"2024-03-05", "45356", kIsoDate},
      {" 2024 - 3 - 5 ", "45356", kIsoDate},
      {"+2024-03-05", "45356", kIsoDate},
      {"2024-02-30", "45352", kIsoDate},
      {"2024-13-01", "2024-13-01", kText},
      {"0-01-01", "0-01-01", kText},
      {"10000-01-01", "10000-01-01", kText},
      {"2024-03-32", "2024-03-32", kText},
      {"2024-03-05-1", "2024-03-05-1", kText},
      {"99999999999999999999-1-1", "99999999999999999999-1-1", kText},
      {"03/05/2024", "45356", kIsoDate},
      {"13/05/2024", "45425", kIsoDate},
      {"3/5/2024", "45356", kIsoDate},
      {"31/02/2023", "44988", kIsoDate},
      {"13/13/2024", "13/13/2024", kText},
      {"1/2", "1/2", kText},
      {"1/2/3/4", "1/2/3/4", kText},
      {"3-4", "3-4", kText},
      {"-5", "-5", kGeneral},
      {"1e-3", "0.001", kGeneral},
  });
  EXPECT_EQ(serial_from_date(2024, 3, 1), 45352);
  EXPECT_EQ(serial_from_date(2024, 5, 13), 45425);
}

TEST(CellInput, Times) {
  // Times are fractions of a day: 12:30 is 12.5/24 = 0.5208333333333334, and 9:05:30 PM is
  // 75930/86400. With AM or PM the hour must be 1 to 12 and the suffix all upper or all lower
  // case. Without a suffix, 24:00 is refused.
  expect_rows({
      {"12:30", "0.5208333333333334", kTime},
      {"9:05:30 PM", "0.8788194444444445", kTime},
      {"9:05:30pm", "0.8788194444444445", kTime},
      {"12:00 AM", "0", kTime},
      {"12:00 PM", "0.5", kTime},
      {"0:00", "0", kTime},
      {"23:59:59", "0.999988425925926", kTime},
      {"6:00 am", "0.25", kTime},
      {"24:00", "24:00", kText},
      {"12:60", "12:60", kText},
      {"13:00 PM", "13:00 PM", kText},
      {"0:00 AM", "0:00 AM", kText},
      {"5 PM", "5 PM", kText},
      {"5:00 Pm", "5:00 Pm", kText},
      {"1:2:3:4", "1:2:3:4", kText},
  });
  // A typed time keeps every bit of its serial: twelve and a half hours are 12.5 again.
  EXPECT_EQ(std::stod(parse_cell_input("12:30", Currency::USD).raw) * 24, 12.5);
}

TEST(CellInput, NumbersAndText) {
  // Commas are dropped wherever they sit, so 1,2 reads as 12 with the number format, while ,5 and
  // 5, read as 5 with the general one. Parentheses negate, so (-5) gives 5. Very small values are
  // written in exponent form, such as 1.2e-11.
  expect_rows({
      {"1,234", "1234", kNumber},
      {"1,2", "12", kNumber},
      {"-1,234.5", "-1234.5", kNumber},
      {"(1,234.5)", "-1234.5", kNumber},
      {",5", "5", kGeneral},
      {"5,", "5", kGeneral},
      {"1,2x", "1,2x", kText},
      {"007", "7", kGeneral},
      {"1.50", "1.5", kGeneral},
      {"+5", "5", kGeneral},
      {"1e3", "1000", kGeneral},
      {".5", "0.5", kGeneral},
      {"(5)", "-5", kGeneral},
      {"(-5)", "5", kGeneral},
      {" 42 ", "42", kGeneral},
      {"1234567.891", "1234567.891", kGeneral},
      {"0.1", "0.1", kGeneral},
      // Typed numbers keep every digit they have.
      {"3.14159265358979", "3.14159265358979", kGeneral},
      {"1e-20", "1e-20", kGeneral},
      {"0.000000000012", "1.2e-11", kGeneral},
      {"-0", "0", kGeneral},
      {"12.3456789012345%", "0.123456789012345", kPercent},
      {"$0.123456789012345", "0.123456789012345", money(Currency::USD)},
      {"nan", "NaN", kGeneral},
      {"inf", "inf", kGeneral},
      {"1e400", "inf", kGeneral},
      {"-inf", "-inf", kGeneral},
      {"hello", "hello", kText},
      {" hello ", " hello ", kText},
      {"()", "()", kText},
      {"1 2", "1 2", kText},
  });
}

TEST(ParseNumericText, Forms) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {{"(5)", -5},  {"(-5)", 5}, {"(1,234.5)", -1234.5}, {" ( 5 ) ", -5},
               {"1,,2", 12}, {"5.", 5},   {"\u00a07\u2003", 7}};
  for (const auto& c : cases) {
    // One pair of parentheses acts as a minus sign. Repeated commas and a trailing point are
    // accepted, and no-break and em spaces are trimmed. Currency signs, hex and nested parentheses
    // give no number.
    const auto n = parse_numeric_text(c.text);
    ASSERT_TRUE(n.has_value()) << c.text;
    EXPECT_EQ(*n, c.expected) << c.text;
  }
  for (const char* text : {"", " ", ",", "(", ")", "(5", "5)", "((5))", "1 2", "$5", "0x10"}) {
    EXPECT_FALSE(parse_numeric_text(text).has_value()) << '"' << text << '"';
  }
}

TEST(DetectCurrency, EffectiveCurrencyClaimsItsOwnSymbol) {
  EXPECT_EQ(detect_currency("$", Currency::CAD), Currency::CAD);
  EXPECT_EQ(detect_currency("$", Currency::AUD), Currency::AUD);
  // EUR does not use $, so $ falls back to USD.
  EXPECT_EQ(detect_currency("$", Currency::EUR), Currency::USD);
  EXPECT_EQ(detect_currency("¥", Currency::CNY), Currency::CNY);
  EXPECT_EQ(detect_currency("¥", Currency::USD), Currency::JPY);
  EXPECT_EQ(detect_currency("€", Currency::GBP), Currency::EUR);
  EXPECT_EQ(detect_currency("£", Currency::USD), Currency::GBP);
  EXPECT_EQ(detect_currency("₹", Currency::USD), Currency::INR);
}

TEST(ValidDateParts, Bounds) {
  EXPECT_TRUE(valid_date_parts(1, 1, 1));
  EXPECT_TRUE(valid_date_parts(9999, 12, 31));
  // The day is checked only against 1 to 31, not against the length of the month, so February 31
  // passes here and rolls over once turned into a serial.
  EXPECT_TRUE(valid_date_parts(2023, 2, 31));
  EXPECT_FALSE(valid_date_parts(0, 1, 1));
  EXPECT_FALSE(valid_date_parts(10000, 1, 1));
  EXPECT_FALSE(valid_date_parts(2023, 0, 1));
  EXPECT_FALSE(valid_date_parts(2023, 13, 1));
  EXPECT_FALSE(valid_date_parts(2023, 1, 0));
  EXPECT_FALSE(valid_date_parts(2023, 1, 32));
}

}  // namespace
}  // namespace quillo
