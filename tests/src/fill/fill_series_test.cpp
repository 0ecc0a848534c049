#include "fill/fill_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "formula/references.h"
#include "model/number_text.h"
#include "model/serial_date.h"

namespace quillo {
namespace {

constexpr NumberFormat kGeneral = NumberFormat::of(FormatKind::General);
constexpr NumberFormat kPercent = NumberFormat::of(FormatKind::Percent);
constexpr NumberFormat kIsoDate = NumberFormat::of_date(DateStyle::ISO);

FillSource number(double x, NumberFormat format = kGeneral) {
  return {exact_number_text(x), CellValue::number(x), format};
}

FillSource text(std::string s, NumberFormat format = kGeneral) {
  return {s, CellValue::text(s), format};
}

FillSource formula(std::string raw, double result) {
  return {std::move(raw), CellValue::number(result), kGeneral};
}

double serial(std::int64_t y, int m, int d) {
  return serial_from_date(y, m, d);
}

FillSource date(std::int64_t y, int m, int d, DateStyle style = DateStyle::ISO) {
  return number(serial(y, m, d), NumberFormat::of_date(style));
}

std::vector<std::string> raws(const std::vector<FillCell>& cells) {
  std::vector<std::string> out;
  for (const FillCell& cell : cells) out.push_back(cell.raw);
  return out;
}

std::vector<std::string> down(const std::vector<FillSource>& sources, std::size_t count) {
  return raws(fill_series(sources, count, 0, 1));
}

std::string date_text(std::int64_t y, int m, int d) {
  return number_input_text(serial(y, m, d));
}

// Every non-formula rule ignores the direction: right gives what down gives.
void expect_same_right(const std::vector<FillSource>& sources, std::size_t count) {
  EXPECT_EQ(fill_series(sources, count, 1, 0), fill_series(sources, count, 0, 1));
}

struct Case {
  std::vector<FillSource> sources;
  std::size_t count;
  std::vector<std::string> expected;
};

void run(const char* name, const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(down(c.sources, c.count), c.expected) << name << " case " << i;
    expect_same_right(c.sources, c.count);
  }
}

TEST(FillSeries, NumbersRepeatAloneAndContinueTheirLine) {
  run("numbers", {
                     {{number(1), number(2)}, 3, {"3", "4", "5"}},
                     {{number(2), number(4), number(8)},
                      3,
                      {"10.6666666667", "13.6666666667", "16.6666666667"}},
                     {{number(7)}, 3, {"7", "7", "7"}},
                     {{number(1.1), number(1.2), number(1.3)}, 2, {"1.4", "1.5"}},
                     {{number(0.1), number(0.2)}, 2, {"0.3", "0.4"}},
                     {{number(10), number(7)}, 4, {"4", "1", "-2", "-5"}},
                     {{number(-1.5), number(-1.5)}, 1, {"-1.5"}},
                     {{number(1234567.891), number(1234568.891)}, 1, {"1234569.891"}},
                 });
}

TEST(FillSeries, NumbersWithMoreThanTenDecimalsKeepEveryDigit) {
  run("precise numbers",
      {
          {{number(3.14159265358979)}, 2, {"3.14159265358979", "3.14159265358979"}},
          {{number(1e-20)}, 1, {"1e-20"}},
          {{number(1.000000000001), number(2.000000000001)},
           2,
           {"3.000000000001", "4.000000000001"}},
      });
  // A typed 12:30 is stored exactly; repeated, it is the same number, so =A1*24 stays 12.5.
  const double half_past_noon = 12.5 / 24;
  const auto cells = fill_series(
      std::vector{number(half_past_noon, NumberFormat::of_time(TimeStyle::H24))}, 1, 0, 1);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(parse_decimal(cells[0].raw), half_past_noon);
}

TEST(FillSeries, NumberFormatsCycleWithTheSources) {
  const auto cells =
      fill_series(std::vector{number(0.1, kPercent), number(0.2, kGeneral)}, 3, 0, 1);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], (FillCell{"0.3", kPercent}));
  EXPECT_EQ(cells[1], (FillCell{"0.4", kGeneral}));
  EXPECT_EQ(cells[2], (FillCell{"0.5", kPercent}));
}

TEST(FillSeries, TimesFillAsNumbersAndKeepTheirFormat) {
  constexpr NumberFormat k24 = NumberFormat::of_time(TimeStyle::H24);
  constexpr NumberFormat k12 = NumberFormat::of_time(TimeStyle::H12);
  EXPECT_EQ(fill_series(std::vector{number(0.25, k24), number(0.5, k12)}, 3, 0, 1),
            (std::vector<FillCell>{{"0.75", k24}, {"1", k12}, {"1.25", k24}}));
  // A lone time repeats, as any lone number does.
  EXPECT_EQ(fill_series(std::vector{number(0.75, k24)}, 2, 0, 1),
            (std::vector<FillCell>{{"0.75", k24}, {"0.75", k24}}));
}

TEST(FillSeries, DatesByDaysOrByMonths) {
  run("dates",
      {
          {{date(2024, 1, 31)},
           3,
           {date_text(2024, 2, 1), date_text(2024, 2, 2), date_text(2024, 2, 3)}},
          // Different days of the month: 29 days apart.
          {{date(2024, 1, 31), date(2024, 2, 29)},
           2,
           {date_text(2024, 3, 29), date_text(2024, 4, 27)}},
          {{date(2024, 1, 31), date(2024, 3, 31)},
           3,
           {date_text(2024, 5, 31), date_text(2024, 7, 31), date_text(2024, 9, 30)}},
          {{date(2024, 1, 15), date(2023, 12, 15)},
           2,
           {date_text(2023, 11, 15), date_text(2023, 10, 15)}},
          // February clamps to its leap-year length, and the day comes back afterwards.
          {{date(2023, 12, 31), date(2024, 1, 31)},
           2,
           {date_text(2024, 2, 29), date_text(2024, 3, 31)}},
          {{date(2099, 12, 31), date(2100, 1, 31)}, 1, {date_text(2100, 2, 28)}},
          {{date(1999, 12, 30), date(2000, 1, 30)}, 1, {date_text(2000, 2, 29)}},
          // Whole years back, across year ends, with three sources.
          {{date(2026, 3, 31), date(2025, 3, 31), date(2024, 3, 31)},
           2,
           {date_text(2023, 3, 31), date_text(2022, 3, 31)}},
          {{date(2024, 10, 10), date(2024, 11, 10), date(2024, 12, 10)},
           2,
           {date_text(2025, 1, 10), date_text(2025, 2, 10)}},
          // Same day, unequal month steps: days on the least-squares line.
          {{date(2024, 1, 1), date(2024, 2, 1), date(2024, 4, 1)},
           1,
           {number_input_text(
               std::round((serial(2024, 1, 1) + serial(2024, 2, 1) + serial(2024, 4, 1)) / 3 +
                          (3 - 1) * (serial(2024, 4, 1) - serial(2024, 1, 1)) / 2))}},
          // Same date twice: no month step, and days do not move either.
          {{date(2024, 5, 5), date(2024, 5, 5)}, 1, {date_text(2024, 5, 5)}},
          // Far years stay exact and in range.
          {{date(-9000, 1, 1), date(9000, 1, 1)}, 1, {number_input_text(serial(27000, 1, 1))}},
      });
}

TEST(FillSeries, DatesDropTheTimeAndTakeTheLastStyle) {
  const FillSource noon = number(serial(2024, 1, 31) + 0.5, kIsoDate);
  const auto cells = fill_series(std::vector{noon, date(2024, 2, 1, DateStyle::Long)}, 2, 0, 1);
  const NumberFormat long_date = NumberFormat::of_date(DateStyle::Long);
  EXPECT_EQ(cells, (std::vector<FillCell>{{date_text(2024, 2, 2), long_date},
                                          {date_text(2024, 2, 3), long_date}}));
}

TEST(FillSeries, MonthAndDayNamesFollowTheirLists) {
  run("lists", {
                   {{text("Mon"), text("Wed")}, 3, {"Fri", "Sun", "Tue"}},
                   {{text("may"), text("jun")}, 2, {"Jul", "Aug"}},
                   {{text("May"), text("June")}, 1, {"July"}},
                   {{text("Jan"), text("Jan")}, 2, {"Feb", "Mar"}},
                   {{text("Dec")}, 3, {"Jan", "Feb", "Mar"}},
                   {{text("SATURDAY")}, 1, {"Sunday"}},
                   {{text(" tuesday ")}, 1, {"Wednesday"}},
                   // Backwards is a step of L - 1 round the list.
                   {{text("Feb"), text("Jan")}, 2, {"Dec", "Nov"}},
                   // Unequal steps count as 1 from the last source.
                   {{text("Jan"), text("Mar"), text("Apr")}, 1, {"May"}},
                   {{text("Sun"), text("Tue"), text("Thu")}, 3, {"Sat", "Mon", "Wed"}},
                   // The raw input stands in for an empty value.
                   {{{"fri", CellValue(), kGeneral}}, 1, {"Sat"}},
                   // No list holds both: the text rules find nothing either, so the sources repeat.
                   {{text("Jan"), text("February")}, 3, {"Jan", "February", "Jan"}},
                   {{text("Sept")}, 1, {"Sept"}},
               });
}

TEST(FillSeries, ListFormatsCycleWithTheSources) {
  const auto cells = fill_series(std::vector{text("Mon", kPercent), text("Tue")}, 3, 0, 1);
  EXPECT_EQ(cells,
            (std::vector<FillCell>{{"Wed", kPercent}, {"Thu", kGeneral}, {"Fri", kPercent}}));
}

TEST(FillSeries, TextEndingInANumberCountsOn) {
  run("trailing numbers",
      {
          {{text("Item9"), text("Item10")}, 2, {"Item11", "Item12"}},
          {{text("Q1"), text("Q3")}, 2, {"Q5", "Q7"}},
          {{text("Item007")}, 2, {"Item008", "Item009"}},
          {{text("x099")}, 2, {"x100", "x101"}},
          // The smallest width is 1, so there is no zero fill.
          {{text("007"), text("9")}, 2, {"11", "13"}},
          {{text("Row 05"), text("Row 07")}, 2, {"Row 09", "Row 11"}},
          {{text("Q3"), text("Q2"), text("Q1")}, 2, {"Q0", "Q-1"}},
          {{text("v02"), text("v01")}, 3, {"v00", "v-1", "v-2"}},
          // A value that rounds to minus zero is written as zero.
          {{text("X03"), text("X01"), text("X01")}, 2, {"X00", "X-1"}},
          {{text("X3"), text("X1"), text("X1")}, 1, {"X0"}},
          // Unequal steps continue on the least-squares line, rounded half away from zero.
          {{text("n1"), text("n2"), text("n4")}, 2, {"n5", "n7"}},
          // The prefix must match exactly, case included.
          {{text("a1"), text("A2")}, 3, {"a1", "A2", "a1"}},
          {{text("Item1"), text("Item")}, 3, {"Item1", "Item", "Item1"}},
          // Numbers held as text and as numbers count together through their text.
          {{text("1"), number(2)}, 2, {"3", "4"}},
          // The raw input stands in for an empty value.
          {{{" r7 ", CellValue(), kGeneral}}, 1, {"r8"}},
      });
}

TEST(FillSeries, TrailingNumberTooLargeForADoubleIsCopied) {
  const std::string huge = "N" + std::string(400, '9');
  EXPECT_EQ(down({text(huge)}, 2), (std::vector<std::string>{huge, huge}));
  // Finite sources whose line runs past the largest double are copied too.
  const std::string big = "N1" + std::string(307, '0');
  const std::string bigger = "N17" + std::string(307, '0');
  EXPECT_EQ(down({text(big), text(bigger)}, 2), (std::vector<std::string>{big, bigger}));
}

TEST(FillSeries, FormulasAreCopiedShiftedByTheBlock) {
  const struct {
    std::vector<FillSource> sources;
    std::size_t count;
    std::int64_t column_step, row_step;
    std::vector<std::string> expected;
  } cases[] = {
      {{formula("=B1", 1), number(5)}, 3, 0, 1, {"=B3", "5", "=B5"}},
      {{formula("=$A$1+B1", 3)}, 2, 1, 0, {"=$A$1+C1", "=$A$1+D1"}},
      {{formula("=A$1+$B2", 3), formula("=A1", 0)}, 3, 1, 0, {"=C$1+$B2", "=C1", "=E$1+$B2"}},
      // One formula anywhere makes every source a copy, numbers and text included.
      {{number(1), number(2), formula("=A1*2", 4)}, 4, 0, 1, {"1", "2", "=A4*2", "1"}},
      {{text("Mon"), formula("=\"A1\"&B1", 0)}, 2, 0, 1, {"Mon", "=\"A1\"&B3"}},
      // Leading white space marks a formula too, and moves with it.
      {{formula("  =A1", 0)}, 2, 0, 1, {"  =A2", "  =A3"}},
      {{formula("\xe2\x80\x83=A1", 0)}, 1, 1, 0, {"\xe2\x80\x83=B1"}},
      // Upwards and leftwards clamp at row 1 and column A.
      {{formula("=B2", 0)}, 3, 0, -1, {"=B1", "=B1", "=B1"}},
      {{formula("=B2", 0), formula("=C3", 0)}, 2, -1, 0, {"=A2", "=A3"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(raws(fill_series(c.sources, c.count, c.column_step, c.row_step)), c.expected)
        << c.sources.front().raw;
    EXPECT_EQ(fill_series(c.sources, c.count, c.column_step, c.row_step),
              copy_fill_sources(c.sources, c.count, c.column_step, c.row_step));
  }
}

TEST(FillSeries, CopiesKeepEachSourcesFormat) {
  const std::vector sources{formula("=A1", 0), number(5, kPercent)};
  EXPECT_EQ(fill_series(sources, 2, 0, 1),
            (std::vector<FillCell>{{"=A3", kGeneral}, {"5", kPercent}}));
}

TEST(FillSeries, HugeStepsSaturate) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::vector sources{formula("=B2", 0), formula("=$C7", 0)};
  EXPECT_EQ(raws(fill_series(sources, 3, kMax, kMin)),
            (std::vector<std::string>{shift_formula_references("=B2", kMax, kMin),
                                      shift_formula_references("=$C7", kMax, kMin),
                                      shift_formula_references("=B2", kMax, kMin)}));
  EXPECT_EQ(raws(fill_series(sources, 1, kMin / 2 - 1, kMax / 2 + 1)),
            (std::vector<std::string>{shift_formula_references("=B2", kMin, kMax)}));
}

TEST(FillSeries, NothingToFillGivesNoCells) {
  EXPECT_TRUE(fill_series({}, 5, 0, 1).empty());
  EXPECT_TRUE(fill_series(std::vector{number(1)}, 0, 0, 1).empty());
  EXPECT_TRUE(copy_fill_sources({}, 5, 0, 1).empty());
  EXPECT_TRUE(copy_fill_sources(std::vector{formula("=A1", 0)}, 0, 0, 1).empty());
}

TEST(FillSeries, ListSeriesReachesFarCellsWithoutDrift) {
  // The 10,001st cell after Mon: 10,001 mod 7 = 5 days on.
  const auto cells = fill_series(std::vector{text("Mon")}, 10001, 0, 1);
  ASSERT_EQ(cells.size(), 10001u);
  EXPECT_EQ(cells.back().raw, "Sat");
}

}  // namespace
}  // namespace quillo
