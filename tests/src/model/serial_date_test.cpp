/*
 * Tests conversion between day serials and calendar dates, weekdays and times of day. Serial 0 is
 * 1899-12-30, and the calendar has no 1900 leap day: serial 60 is 1900-02-28 and 61 is March 1.
 * Fractional serials floor to their day. Dates clamp to the range -8982-05-17 through 12851-08-16,
 * and NaN maps to serial 0.
 */
#include "model/serial_date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SerialDate, DatesOfSerials) {
  const struct {
    double serial;
    DateParts date;
  } cases[] = {
      {0, {1899, 12, 30}},        {1, {1899, 12, 31}},        {2, {1900, 1, 1}},
      {60, {1900, 2, 28}},        {61, {1900, 3, 1}},         {25569, {1970, 1, 1}},
      {36526, {2000, 1, 1}},      {45000, {2023, 3, 15}},     {45000.99, {2023, 3, 15}},
      {45356, {2024, 3, 5}},      {2958465, {9999, 12, 31}},  {-1, {1899, 12, 29}},
      {-0.5, {1899, 12, 29}},     {kNaN, {1899, 12, 30}},     {4'000'000, {12851, 8, 16}},
      {-3974430, {-8982, 5, 18}}, {-3974431, {-8982, 5, 17}}, {-4e6, {-8982, 5, 17}},
      {1e300, {12851, 8, 16}},    {kInf, {12851, 8, 16}},     {-kInf, {-8982, 5, 17}},
      {-693593, {1, 1, 1}},       {-693594, {0, 12, 31}},
  };
  for (const auto& c : cases) EXPECT_EQ(date_parts_from_serial(c.serial), c.date) << c.serial;
}

// Out-of-range months and days roll over: February 29 of 2023 is March 1, and day 0 is the last
// day of the month before. Results clamp to the 32-bit signed range.
TEST(SerialDate, SerialsOfDates) {
  const struct {
    std::int64_t year, month, day;
    double serial;
  } cases[] = {
      {1899, 12, 30, 0},
      {1900, 1, 1, 2},
      {1900, 3, 1, 61},
      {1970, 1, 1, 25569},
      {2000, 1, 1, 36526},
      {2024, 3, 5, 45356},
      {2023, 2, 29, 44986},
      {2023, 3, 0, 44985},
      {2023, 2, 31, 44988},
      {2024, 2, 29, 45351},
      {2000, 2, 29, 36585},
      {1, 1, 1, -693593},
      {0, 12, 31, -693594},
      {9999, 12, 31, 2958465},
      // Clamped to the 32-bit range whatever the year or day.
      {10'000'000, 1, 1, 2147483647},
      {std::numeric_limits<std::int64_t>::max(), 1, 1, 2147483647},
      {std::numeric_limits<std::int64_t>::min(), 1, 1, -2147483648},
      {2000, 1, std::numeric_limits<std::int64_t>::max(), 2147483647},
      {2000, 1, std::numeric_limits<std::int64_t>::min(), -2147483648},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serial_from_date(c.year, c.month, c.day), c.serial)
        << c.year << '-' << c.month << '-' << c.day;
  }
  EXPECT_EQ(serial_from_date(2023, 2, 29), serial_from_date(2023, 3, 1));
  EXPECT_EQ(serial_from_date(2023, 3, 0), serial_from_date(2023, 2, 28));
}

TEST(SerialDate, RoundTripsEveryDayOfFourCenturies) {
  // 73,000 days on each side of the epoch covers about four centuries. ASSERT stops at the first
  // mismatch rather than reporting thousands.
  for (double serial = -73000; serial <= 73000; ++serial) {
    const DateParts d = date_parts_from_serial(serial);
    ASSERT_EQ(serial_from_date(d.year, d.month, d.day), serial);
  }
}

TEST(SerialDate, Weekdays) {
  const struct {
    double serial;
    int weekday;
  } cases[] = {{0, 7},  {1, 1},  {2, 2},   {25569, 5}, {25565, 1},
               {-1, 6}, {-7, 7}, {0.9, 7}, {kNaN, 7}};
  for (const auto& c : cases) EXPECT_EQ(weekday_from_serial(c.serial), c.weekday) << c.serial;
  // Huge serials clamp before the weekday is taken, so they give the weekday of the clamp date.
  EXPECT_EQ(weekday_from_serial(1e300), weekday_from_serial(4'000'000));
  EXPECT_EQ(weekday_from_serial(-kInf), weekday_from_serial(-4'000'000));
}

TEST(SerialDate, TimesOfDay) {
  const struct {
    double serial;
    TimeOfDay time;
  } cases[] = {
      {0.5, {12, 0, 0}},     {0.25, {6, 0, 0}},
      {-0.25, {6, 0, 0}},    {0.99999, {23, 59, 59}},
      {0.999999, {0, 0, 0}}, {45000.75, {18, 0, 0}},
      {0, {0, 0, 0}},        {kNaN, {0, 0, 0}},
      {kInf, {0, 0, 0}},     {-kInf, {0, 0, 0}},
      {1e300, {0, 0, 0}},    {(3600.0 * 21 + 5 * 60 + 30) / 86400, {21, 5, 30}},
  };
  for (const auto& c : cases) EXPECT_EQ(time_of_day_from_serial(c.serial), c.time) << c.serial;
}

TEST(SerialDate, NowIsAfterTheEpoch) {
  const double now = now_serial();
  // The current time must fall after serial 45000 (2023-03-15) and before the last serial,
  // 9999-12-31.
  EXPECT_GT(now, 45000);
  EXPECT_LT(now, 2958465);
}

}  // namespace
}  // namespace quillo
