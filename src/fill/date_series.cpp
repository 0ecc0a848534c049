#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fill/series_rules.h"
#include "fill/series_values.h"
#include "model/serial_date.h"

namespace quillo {
namespace {

bool is_leap_year(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(std::int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[month - 1];
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// year × 12 + month − 1
std::int64_t month_index(const DateParts& date) {
  return date.year * 12 + date.month - 1;
}

// The step in months when every source is on the same day of the month and the sources are
// equally many (and not zero) months apart.
std::optional<std::int64_t> month_step(std::span<const DateParts> dates) {
  if (dates.size() < 2) return std::nullopt;
  const std::int64_t step = month_index(dates[1]) - month_index(dates[0]);
  if (step == 0) return std::nullopt;
  for (std::size_t j = 0; j + 1 < dates.size(); ++j) {
    if (dates[j + 1].day != dates[0].day) return std::nullopt;
    if (month_index(dates[j + 1]) - month_index(dates[j]) != step) return std::nullopt;
  }
  return step;
}

double month_series_serial(const DateParts& last, std::int64_t step, std::size_t k) {
  // Source dates lie within about 11,000 years, so the step is small; capping the repetitions
  // keeps the product far inside 64 bits, and serial_from_date clamps the year anyway.
  const auto repetitions =
      static_cast<std::int64_t>(std::min<std::uint64_t>(k, kMaxSeriesPosition - 1) + 1);
  const std::int64_t target = month_index(last) + step * repetitions;
  const std::int64_t year = floor_div(target, 12);
  const int month = static_cast<int>(target - year * 12) + 1;
  const int day = std::min(last.day, days_in_month(year, month));
  return serial_from_date(year, month, day);
}

}  // namespace

// Date-formatted numbers: whole days, or whole months when the sources share a day of the month.
std::optional<std::vector<FillCell>> date_series(std::span<const FillSource> sources,
                                                 std::size_t count) {
  std::vector<double> days;
  std::vector<DateParts> dates;
  days.reserve(sources.size());
  dates.reserve(sources.size());
  for (const FillSource& source : sources) {
    if (!source.value.is_number() || source.format.kind != FormatKind::Date) return std::nullopt;
    days.push_back(std::floor(source.value.as_number()));
    dates.push_back(date_parts_from_serial(days.back()));
  }
  const NumberFormat format = NumberFormat::of_date(sources.back().format.date_style);
  const std::optional<std::int64_t> step = month_step(dates);
  const std::size_t n = sources.size();
  std::vector<FillCell> cells;
  reserve_fill_cells(cells, count);
  for (std::size_t k = 0; k < count; ++k) {
    const double serial = step ? month_series_serial(dates.back(), *step, k)
                               : std::round(series_value_at(days, series_position(n, k)));
    cells.push_back({number_input_text(serial), format});
  }
  return cells;
}

}  // namespace quillo
