// Dates and times as serial numbers: DATE, TIME, TODAY, NOW and the part extractors.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "formula/function_families.h"
#include "formula/one_number.h"
#include "model/number_text.h"
#include "model/serial_date.h"

namespace quillo {

namespace {

CellValue error(FormulaError kind) {
  return CellValue::error(kind);
}

// On overflow the result sticks at the int64 limit in b's direction: INT64_MAX + 1 gives
// INT64_MAX. Only a positive b can overflow upward.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

CellValue fn_date(EvalContext& ctx, ArgList args) {
  if (args.size() < 3) return error(FormulaError::Error);
  std::int64_t parts[3];
  bool all_numbers = true;
  // All three arguments are evaluated even after one fails to read as a number. A failed one holds
  // 0 until the #VALUE! below.
  for (int i = 0; i < 3; ++i) {
    const auto x = value_to_number(evaluate_expr(ctx, *args[static_cast<std::size_t>(i)]));
    all_numbers = all_numbers && x.has_value();
    parts[i] = x ? saturating_cast<std::int64_t>(*x) : 0;
  }
  if (!all_numbers) return error(FormulaError::Value);
  const auto [year, month, day] = parts;
  // Month 13 is January of the next year, month 0 December of the year before.
  const std::int64_t m = saturating_add(month, -1);
  // This is floor division of month - 1 by 12. Month 0 gives m = -1, which C++ truncates to carry
  // 0 and index -1, corrected to index 11 and carry -1. Month 14 gives carry 1 and index 1,
  // February.
  std::int64_t carry = m / 12;
  std::int64_t index = m % 12;
  if (index < 0) index += 12, carry -= 1;
  // Day 1 adds nothing and day 0 gives -1, the day before the 1st; the offset is clamped to the
  // int32 range.
  const std::int64_t day_offset =
      std::clamp<std::int64_t>(saturating_add(day, -1), std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max());
  // The year absorbs the month carry, and the day offset is added to the serial of the month's
  // first day.
  return CellValue::number(serial_from_date(saturating_add(year, carry), index + 1, 1) +
                           static_cast<double>(day_offset));
}

CellValue fn_time(EvalContext& ctx, ArgList args) {
  if (args.empty()) return error(FormulaError::Error);
  double hms[3] = {0, 0, 0};
  // Missing arguments, and ones that read as no number, count as 0, so TIME never fails once it
  // has an argument.
  for (std::size_t i = 0; i < 3 && i < args.size(); ++i) {
    hms[i] = value_to_number(evaluate_expr(ctx, *args[i])).value_or(0);
  }
  const double t = ((hms[0] * 3600 + hms[1] * 60) + hms[2]) / 86400;
  // fmod keeps the sign of t, so negatives wrap round: TIME(-1,0,0) gives -1/24 + 1 = 23/24, and
  // TIME(25,0,0) gives 1/24.
  double fraction = std::fmod(t, 1.0);
  if (fraction < 0) fraction += 1;
  return CellValue::number(fraction);
}

CellValue fn_today(EvalContext&, ArgList) {
  // Dropping the fraction of the current serial leaves the day.
  return CellValue::number(std::floor(now_serial()));
}
CellValue fn_now(EvalContext&, ArgList) {
  return CellValue::number(now_serial());
}

enum class Part { Year, Month, Day, Hour, Minute, Second };

template <Part kPart>
CellValue fn_part(EvalContext& ctx, ArgList args) {
  const auto x = one_number(ctx, args);
  if (!x) return x.error();
  if constexpr (kPart == Part::Year || kPart == Part::Month || kPart == Part::Day) {
    const DateParts date = date_parts_from_serial(*x);
    if (kPart == Part::Month) return CellValue::number(date.month);
    if (kPart == Part::Day) return CellValue::number(date.day);
    // The year is clamped into the int32 range before it becomes a number.
    return CellValue::number(static_cast<double>(
        std::clamp<std::int64_t>(date.year, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max())));
  } else {
    const TimeOfDay time = time_of_day_from_serial(*x);
    if (kPart == Part::Hour) return CellValue::number(time.hours);
    if (kPart == Part::Minute) return CellValue::number(time.minutes);
    return CellValue::number(time.seconds);
  }
}

CellValue fn_weekday(EvalContext& ctx, ArgList args) {
  // WEEKDAY() without arguments reads serial 0; an error serial is returned as it is.
  const CellValue serial = args.empty() ? CellValue::number(0) : evaluate_expr(ctx, *args[0]);
  if (serial.is_error()) return serial;
  const auto x = value_to_number(serial);
  if (!x) return error(FormulaError::Value);
  const int sunday_first = weekday_from_serial(*x);
  std::int64_t type = 1;
  if (args.size() >= 2) {
    if (const auto t = value_to_number(evaluate_expr(ctx, *args[1]))) {
      // A type that reads as no number leaves type 1.
      type = saturating_cast<std::int64_t>(*t);
    }
  }
  // Type 2 shifts each sunday_first value back by one, wrapping 1 to 7: 2 becomes 1 and 1 becomes
  // 7. Type 3 is the same minus one, so 2 becomes 0 and 1 becomes 6. Other types return
  // sunday_first unchanged.
  if (type == 2) return CellValue::number((sunday_first + 5) % 7 + 1);
  if (type == 3) return CellValue::number((sunday_first + 5) % 7);
  return CellValue::number(sunday_first);
}

// TODAY and NOW are this table's only volatile entries.
constexpr FunctionEntry kDateTimeFunctions[] = {
    {"DATE", fn_date},
    {"TIME", fn_time},
    {"TODAY", fn_today, RangeArguments::None, true},
    {"NOW", fn_now, RangeArguments::None, true},
    {"YEAR", fn_part<Part::Year>},
    {"MONTH", fn_part<Part::Month>},
    {"DAY", fn_part<Part::Day>},
    {"HOUR", fn_part<Part::Hour>},
    {"MINUTE", fn_part<Part::Minute>},
    {"SECOND", fn_part<Part::Second>},
    {"WEEKDAY", fn_weekday},
};

}  // namespace

std::span<const FunctionEntry> datetime_functions() {
  return kDateTimeFunctions;
}

}  // namespace quillo
