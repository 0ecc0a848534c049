#pragma once
// Serial dates: a day count from 1899-12-30 (serial 0) in the proleptic Gregorian calendar,
// whose fraction is the time of day (UTC; there are no time zones).

#include <cstdint>

namespace quillo {

// Year in astronomical numbering (0 and negative years exist); month 1-12; day 1-31.
struct DateParts {
  std::int64_t year = 0;
  int month = 1;
  int day = 1;

  friend bool operator==(const DateParts&, const DateParts&) = default;
};

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;

  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Serial of 1970-01-01.
inline constexpr double kUnixEpochSerial = 25569;

// The wall clock as a serial; a clock set before 1970 counts as 1970-01-01 00:00.
double now_serial();

// An integral serial. The day is added linearly (day 0 is the last day of the previous month,
// 2023-02-31 is 2023-03-03); years are clamped to +-10,000,000 and the result to the 32-bit
// signed range. Months outside 1-12 carry whole years.
double serial_from_date(std::int64_t year, std::int64_t month, std::int64_t day);

// The date of the serial's day: floored, NaN as 0, clamped to +-4,000,000.
DateParts date_parts_from_serial(double serial);

// The date `days` after 1970-01-01, the days clamped to +-4,000,000.
DateParts civil_from_days(std::int64_t days);

// 1 (Sunday) to 7 (Saturday).
int weekday_from_serial(double serial);

// The time of the serial's absolute fraction, rounded to the nearest second (a fraction that
// rounds to a whole day is 00:00:00); NaN and infinities give 00:00:00.
TimeOfDay time_of_day_from_serial(double serial);

// Whole seconds of the serial's absolute fraction, 0 to 86400, rounded half away from zero.
std::int64_t day_fraction_seconds(double serial);

}  // namespace quillo
