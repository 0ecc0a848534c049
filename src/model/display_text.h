#pragma once
// The one-line text that shows a cell's value in its number format.

#include <string>
#include <string_view>

#include "model/cell_value.h"
#include "model/currency.h"
#include "model/number_format.h"

namespace quillo {

// Text shows itself, Bool TRUE/FALSE and Error its name whatever the format; only numbers
// follow the format's kind. Empty shows nothing.
std::string format_cell_value(const CellValue& value, const NumberFormat& format);

// "-" for negative x (not for -0), then |x| grouped by "," with `decimals` decimals after ".".
std::string format_number_grouped(int decimals, double x);

// The digits of a number split at its decimal mark; `fraction` is empty when there are no
// decimals (and for NaN and infinities, whose integer part is "NaN" or "inf").
struct GroupedDigits {
  std::string integer;
  std::string fraction;
};

// |x| rounded half-up at `decimals` (capped at 17) in binary arithmetic, so 2.675 gives 2.68
// and 1.005 gives 1.00, with `separator` between groups of three integer digits. When x × 10^d
// is not finite nothing is rounded and x is written with all its digits.
GroupedDigits group_digits(int decimals, std::string_view separator, double x);

// "$1,234.50", "-¥1,235", "1.234,50 €", "1,234.50 CHF".
std::string format_currency(Currency currency, double x);

// x × 100 with exactly two decimals and no grouping, then "%".
std::string format_percent(double x);

// The serial's day as "2024-03-05", "03/05/2024", "05/03/2024" or "05 Mar 2024".
std::string format_date_serial(DateStyle style, double serial);

// The serial's time of day as "18:00" or "6:00 PM"; seconds are dropped.
std::string format_time_serial(TimeStyle style, double serial);

}  // namespace quillo
