/*
 * Tests format_cell_value, which turns a cell value and a NumberFormat into the text shown in the
 * cell, and the digit-grouping helpers behind it. Each format kind has its own table, run through
 * expect_all, and the rounding rule depends on the kind. Number and currency formats round halves
 * up on the stored binary value, while Percent sends exact ties to the even digit. Dates and times
 * read the number as a day serial, with serial 0 on 1899-12-30. Values that are not numbers ignore
 * the format.
 */
#include "model/display_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "model/number_text.h"

namespace quillo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every case here formats a number; non-number values are tested separately at the end.
std::string show(double x, NumberFormat format) {
  return format_cell_value(CellValue::number(x), format);
}

const NumberFormat kGeneral = NumberFormat::of(FormatKind::General);
const NumberFormat kNumber = NumberFormat::of(FormatKind::Number);
const NumberFormat kPercent = NumberFormat::of(FormatKind::Percent);
const NumberFormat kBoolean = NumberFormat::of(FormatKind::Boolean);
const NumberFormat kText = NumberFormat::of(FormatKind::Text);

struct Case {
  double x;
  const char* expected;
};

// Each failure names the format by its key and the input number.
void expect_all(NumberFormat format, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(show(c.x, format), c.expected) << number_format_key(format) << " of " << c.x;
  }
}

// Expected integer part of 1e307: a comma goes before each index whose distance from the end is a
// multiple of three, so "1234567" would become "1,234,567".
const std::string k1e307Grouped = [] {
  // 1e307 is 99999999999999998603...; every one of its 308 digits is shown, grouped.
  std::string digits = fixed_decimal_text(1e307, 0);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}();

TEST(DisplayText, GeneralAndText) {
  // Text formats a number exactly as General does.
  for (NumberFormat format : {kGeneral, kText}) {
    expect_all(format, {{0, "0"},
                        {-0.0, "0"},
                        {1e15, "1000000000000000"},
                        {123.456, "123.456"},
                        {1234567.891, "1234567.891"},
                        {1e-11, "0"},
                        {-1e-11, "-0"},
                        {-2.5, "-2.5"},
                        {kNaN, "#NUM!"},
                        {kInf, "∞"},
                        {-kInf, "-∞"}});
  }
}

TEST(DisplayText, NumberRoundsHalfUpInBinary) {
  // Both 2.675 and 1.005 are stored slightly below their decimal text, yet rounding on the binary
  // value sends them different ways: 2.68 and 1.00. 999.995 carries into a new group, -0.001 keeps
  // its minus while -0.0 drops it, and non-finite values print as NaN and inf, not ∞.
  expect_all(kNumber, {{0, "0.00"},
                       {-0.0, "0.00"},
                       {1234.5, "1,234.50"},
                       {-1234.5, "-1,234.50"},
                       {2.675, "2.68"},
                       {1.005, "1.00"},
                       {999.995, "1,000.00"},
                       {1234567.891, "1,234,567.89"},
                       {-0.001, "-0.00"},
                       {0.125, "0.13"},
                       {999, "999.00"},
                       {100000, "100,000.00"},
                       {1e15, "1,000,000,000,000,000.00"},
                       {kNaN, "NaN"},
                       {kInf, "inf"},
                       {-kInf, "-inf"}});
  EXPECT_EQ(show(1e307, kNumber), k1e307Grouped + ".00");
  EXPECT_EQ(show(-1e307, kNumber), "-" + k1e307Grouped + ".00");
  // The largest finite double must still print as digits; rounding to two decimals must not
  // overflow it to infinity.
  EXPECT_EQ(show(std::numeric_limits<double>::max(), kNumber).find("inf"), std::string::npos);
}

// The sign goes before the symbol. EUR groups with dots, uses a decimal comma and puts € last. CHF
// puts its code last, and JPY shows no decimals.
TEST(DisplayText, CurrencyInEachCurrency) {
  const struct {
    Currency currency;
    const char* positive;
    const char* negative;
  } rows[] = {
      {Currency::USD, "$1,234.50", "-$1,234.50"},
      {Currency::CAD, "$1,234.50", "-$1,234.50"},
      {Currency::AUD, "$1,234.50", "-$1,234.50"},
      {Currency::EUR, "1.234,50 €", "-1.234,50 €"},
      {Currency::GBP, "£1,234.50", "-£1,234.50"},
      {Currency::JPY, "¥1,235", "-¥1,235"},
      {Currency::CHF, "1,234.50 CHF", "-1,234.50 CHF"},
      {Currency::CNY, "¥1,234.50", "-¥1,234.50"},
      {Currency::INR, "₹1,234.50", "-₹1,234.50"},
  };
  for (const auto& r : rows) {
    const NumberFormat format = NumberFormat::of_currency(r.currency);
    expect_all(format, {{1234.5, r.positive}, {-1234.5, r.negative}});
  }
  // Whole yen round halves up, so 2.5 gives ¥3 and not the even ¥2.
  expect_all(NumberFormat::of_currency(Currency::JPY), {{0.5, "¥1"}, {2.5, "¥3"}, {0, "¥0"}});
  expect_all(NumberFormat::of_currency(Currency::EUR),
             {{0, "0,00 €"}, {1234567.891, "1.234.567,89 €"}, {kNaN, "NaN €"}});
  // A tiny negative amount rounds to zero but keeps its minus, while negative zero shows none.
  expect_all(NumberFormat::of_currency(Currency::USD), {{-0.001, "-$0.00"},
                                                        {-0.0, "$0.00"},
                                                        {2.675, "$2.68"},
                                                        {1.005, "$1.00"},
                                                        {12345678.9, "$12,345,678.90"},
                                                        {kInf, "$inf"},
                                                        {-kInf, "-$inf"}});
  EXPECT_EQ(show(1e307, NumberFormat::of_currency(Currency::USD)), "$" + k1e307Grouped + ".00");
  // substr(1, size) cuts the grouped digits out of the USD text, leaving out the "$" and the
  // ".00". With ¥ in front they must equal the JPY text.
  EXPECT_EQ(
      show(1e307, NumberFormat::of_currency(Currency::JPY)),
      "¥" + show(1e307, NumberFormat::of_currency(Currency::USD)).substr(1, k1e307Grouped.size()));
}

TEST(DisplayText, PercentRoundsTiesToEven) {
  // Unlike Number, -0.0 keeps its minus here. 1e307 × 100 is beyond the double range, so it shows
  // as inf%.
  expect_all(kPercent, {{0.5, "50.00%"},
                        {1, "100.00%"},
                        {0.125, "12.50%"},
                        {1234.5, "123450.00%"},
                        {0, "0.00%"},
                        {-0.0, "-0.00%"},
                        {-1e-9, "-0.00%"},
                        {0.000125, "0.01%"},
                        // x × 100 is an exact tie here: it goes to the even digit.
                        {0.01125, "1.12%"},
                        {0.00375, "0.38%"},
                        {kNaN, "NaN%"},
                        {kInf, "inf%"},
                        {-kInf, "-inf%"},
                        {1e307, "inf%"}});
}

// The fraction of a serial is dropped, so 45356.99 is still 5 March. -693594 is 0000-12-31, and
// 366 days earlier is -001-12-31, so year 0 has 366 days; negative years are padded to three
// digits. NaN shows the date of serial 0, and -infinity still gives a finite date.
TEST(DisplayText, DatesInEachStyle) {
  const struct {
    double serial;
    const char* iso;
    const char* us;
    const char* eu;
    const char* long_form;
  } rows[] = {
      {45356, "2024-03-05", "03/05/2024", "05/03/2024", "05 Mar 2024"},
      {45356.99, "2024-03-05", "03/05/2024", "05/03/2024", "05 Mar 2024"},
      {0, "1899-12-30", "12/30/1899", "30/12/1899", "30 Dec 1899"},
      {-693594, "0000-12-31", "12/31/0000", "31/12/0000", "31 Dec 0000"},
      {-693594 - 366, "-001-12-31", "12/31/-001", "31/12/-001", "31 Dec -001"},
      {4'000'000, "12851-08-16", "08/16/12851", "16/08/12851", "16 Aug 12851"},
      {kNaN, "1899-12-30", "12/30/1899", "30/12/1899", "30 Dec 1899"},
      {-kInf, "-8982-05-17", "05/17/-8982", "17/05/-8982", "17 May -8982"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(show(r.serial, NumberFormat::of_date(DateStyle::ISO)), r.iso);
    EXPECT_EQ(show(r.serial, NumberFormat::of_date(DateStyle::US)), r.us);
    EXPECT_EQ(show(r.serial, NumberFormat::of_date(DateStyle::EU)), r.eu);
    EXPECT_EQ(show(r.serial, NumberFormat::of_date(DateStyle::Long)), r.long_form);
  }
}

// Only the time of day counts: 45000.75 is 18:00, like 0.75, and -0.25 gives 06:00, the same as
// 0.25. 0.99999 of a day shows 23:59, but 0.999999, less than a second before midnight, wraps to
// 00:00. Non-finite and huge serials show midnight. H12 drops the leading zero and writes midnight
// and noon as 12.
TEST(DisplayText, TimesInBothClocks) {
  const struct {
    double serial;
    const char* h24;
    const char* h12;
  } rows[] = {
      {0, "00:00", "12:00 AM"},        {0.25, "06:00", "6:00 AM"},  {0.5, "12:00", "12:00 PM"},
      {0.5625, "13:30", "1:30 PM"},    {0.75, "18:00", "6:00 PM"},  {0.99999, "23:59", "11:59 PM"},
      {0.999999, "00:00", "12:00 AM"}, {-0.25, "06:00", "6:00 AM"}, {45000.75, "18:00", "6:00 PM"},
      {kNaN, "00:00", "12:00 AM"},     {kInf, "00:00", "12:00 AM"}, {1e300, "00:00", "12:00 AM"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(show(r.serial, NumberFormat::of_time(TimeStyle::H24)), r.h24) << r.serial;
    EXPECT_EQ(show(r.serial, NumberFormat::of_time(TimeStyle::H12)), r.h12) << r.serial;
  }
}

TEST(DisplayText, BooleanFormat) {
  // Any number that is not zero, NaN included, is TRUE; both zeros are FALSE.
  expect_all(kBoolean,
             {{0, "FALSE"}, {-0.0, "FALSE"}, {-3, "TRUE"}, {0.1, "TRUE"}, {kNaN, "TRUE"}});
}

TEST(DisplayText, NonNumbersIgnoreTheFormat) {
  for (NumberFormat format :
       {kGeneral, kNumber, kPercent, kBoolean, kText, NumberFormat::of_currency(Currency::EUR),
        NumberFormat::of_date(DateStyle::Long), NumberFormat::of_time(TimeStyle::H12)}) {
    // The text "12" stays text: no format turns it into a number.
    EXPECT_EQ(format_cell_value(CellValue(), format), "");
    EXPECT_EQ(format_cell_value(CellValue::text("12"), format), "12");
    EXPECT_EQ(format_cell_value(CellValue::boolean(true), format), "TRUE");
    EXPECT_EQ(format_cell_value(CellValue::boolean(false), format), "FALSE");
    EXPECT_EQ(format_cell_value(CellValue::error(FormulaError::DivZero), format), "#DIV/0!");
  }
}

TEST(GroupDigits, SplitsAndGroups) {
  // group_digits returns the integer part with the separator inserted, and the fraction digits
  // apart from it, without the sign: -1234.5 gives "1,234". A negative decimals count acts as 0,
  // so -4 rounds 1234.5 to 1,235. Asking for 40 decimals yields 17 fraction digits here.
  const struct {
    int decimals;
    const char* separator;
    double x;
    const char* integer;
    const char* fraction;
  } cases[] = {
      {2, ",", 1234567.891, "1,234,567", "89"},
      {0, ",", 999.5, "1,000", ""},
      {0, ".", 123, "123", ""},
      {3, " ", 1234.5, "1 234", "500"},
      {-4, ",", 1234.5, "1,235", ""},
      {40, ",", 0.5, "0", "50000000000000000"},
      {2, ",", -1234.5, "1,234", "50"},
      {2, ",", 1e21, "1,000,000,000,000,000,000,000", "00"},
  };
  for (const auto& c : cases) {
    const GroupedDigits digits = group_digits(c.decimals, c.separator, c.x);
    EXPECT_EQ(digits.integer, c.integer) << c.x;
    EXPECT_EQ(digits.fraction, c.fraction) << c.x;
  }
  // format_number_grouped adds the sign back in front, after rounding -999.5 to -1,000.
  EXPECT_EQ(format_number_grouped(0, -999.5), "-1,000");
  // Past 2^52 the scaled value is whole: adding the half would round up odd integers.
  EXPECT_EQ(format_currency(Currency::JPY, 4503599627370497.0), "¥4,503,599,627,370,497");
  // This value lies just below 2^52 = 4503599627370496, so its half is kept and prints as .50.
  EXPECT_EQ(format_number_grouped(2, 4503599627370495.5), "4,503,599,627,370,495.50");
  EXPECT_EQ(format_number_grouped(3, 1234.5), "1,234.500");
}

}  // namespace
}  // namespace quillo
