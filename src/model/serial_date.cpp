/*
 * Converts between serial day numbers and calendar dates, weekdays and times of day, and reads the
 * wall clock as a serial. Calendar arithmetic uses March-based 400-year eras in 64-bit integers.
 * Inputs are clamped to fixed limits first so that no step can overflow. Serials relate to day
 * counts from 1970 through kUnixEpochSerial. A process-wide atomic lets tests freeze the value
 * that now_serial reports.
 */
#include "model/serial_date.h"
#include "model/stopped_clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

namespace quillo {

namespace {

constexpr std::int64_t kYearLimit = 10'000'000;
constexpr std::int64_t kDayLimit = 4'000'000;
// Far enough that any day beyond it saturates the result anyway, near enough to add safely.
constexpr std::int64_t kDayOffsetLimit = std::int64_t{1} << 40;

// Floor division for a positive divisor.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // Example: -1 over 12 gives -1 where plain division gives 0; serial_from_date relies on this to
  // carry negative months into the previous year.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Days from 1970-01-01 to the first of the month, counting from March so that the leap day
// ends the counting year.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floor_div(year, 400);
  const std::int64_t year_of_era = year - era * 400;
  // Months are shifted so that March is 0. March gives 0, and January, month 10 of the shifted
  // year, gives (153*10+2)/5 = 306.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::int64_t clamped_day_of_serial(double serial) {
  if (std::isnan(serial)) return 0;
  const double floored = std::floor(serial);
  return static_cast<std::int64_t>(
      std::clamp(floored, static_cast<double>(-kDayLimit), static_cast<double>(kDayLimit)));
}

// NaN while the clock runs.
std::atomic<double> stopped_clock{std::numeric_limits<double>::quiet_NaN()};

}  // namespace

void set_clock_for_testing(std::optional<double> serial) {
  stopped_clock.store(serial.value_or(std::numeric_limits<double>::quiet_NaN()));
}

double now_serial() {
  if (const double stopped = stopped_clock.load(); !std::isnan(stopped)) return stopped;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  double seconds = 0;
  if (nanos > 0) {
    // Whole seconds and the remainder are converted separately, because a nanosecond count beyond
    // 2^53 would lose its low digits as one double; a clock at or before 1970 leaves seconds at 0.
    seconds = static_cast<double>(nanos / 1'000'000'000) +
              static_cast<double>(nanos % 1'000'000'000) / 1e9;
  }
  return seconds / 86400 + kUnixEpochSerial;
}

double serial_from_date(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Carry whole years out of the month (bounded first so the carry cannot overflow).
  month = std::clamp<std::int64_t>(month, -12 * kYearLimit * 4, 12 * kYearLimit * 4) - 1;
  year = std::clamp(year, -kYearLimit * 4, kYearLimit * 4) + floor_div(month, 12);
  month = month - floor_div(month, 12) * 12 + 1;
  year = std::clamp(year, -kYearLimit, kYearLimit);
  day = std::clamp(day, -kDayOffsetLimit, kDayOffsetLimit);
  const std::int64_t serial =
      days_from_civil(year, month) + (day - 1) + static_cast<std::int64_t>(kUnixEpochSerial);
  return static_cast<double>(std::clamp<std::int64_t>(
      serial, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

DateParts civil_from_days(std::int64_t days) {
  // Worked example: days 0 gives z = 719468, era 4, day_of_era 135080, year_of_era 369,
  // day_of_year 306 and shifted_month 10. That yields day 1, month 1 and year 369 + 1600 + 1 =
  // 1970.
  const std::int64_t z = std::clamp(days, -kDayLimit, kDayLimit) + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return DateParts{year, month, day};
}

DateParts date_parts_from_serial(double serial) {
  return civil_from_days(clamped_day_of_serial(serial) -
                         static_cast<std::int64_t>(kUnixEpochSerial));
}

int weekday_from_serial(double serial) {
  const std::int64_t offset = clamped_day_of_serial(serial) - 25565;
  // Adding 7 before the second modulo keeps negative offsets in range: serial 25564 gives offset
  // -1, then 6, so weekday 7.
  return static_cast<int>(((offset % 7) + 7) % 7) + 1;
}

std::int64_t day_fraction_seconds(double serial) {
  if (!std::isfinite(serial)) return 0;
  const double fraction = std::fabs(serial - std::trunc(serial));
  return static_cast<std::int64_t>(std::round(fraction * 86400));
}

TimeOfDay time_of_day_from_serial(double serial) {
  const std::int64_t s = day_fraction_seconds(serial);
  // The modulo 24 makes a fraction that rounds to 86400 seconds read as 00:00:00.
  return TimeOfDay{static_cast<int>((s / 3600) % 24), static_cast<int>((s % 3600) / 60),
                   static_cast<int>(s % 60)};
}

}  // namespace quillo
