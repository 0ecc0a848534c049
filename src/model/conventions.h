#pragma once
// Effective conventions: the workbook's own choices laid over the user's locale.

#include <optional>

#include "model/currency.h"
#include "model/locale.h"
#include "model/number_format.h"

namespace quillo {

// The workbook's three optional choices; an absent choice defers to the locale.
struct WorkbookConventions {
  std::optional<Currency> currency;
  std::optional<DateStyle> date_format;
  std::optional<TimeStyle> time_format;

  friend bool operator==(const WorkbookConventions&, const WorkbookConventions&) = default;
};

// What typed input, the Format menu and the readers of stored formats go by.
struct EffectiveConventions {
  Currency currency = Currency::USD;
  DateStyle date_format = DateStyle::ISO;
  TimeStyle time_format = TimeStyle::H24;

  friend bool operator==(const EffectiveConventions&, const EffectiveConventions&) = default;
};

// Field by field, independently: the workbook's choice when present, else the locale's value.
EffectiveConventions merge_style_bytes(const Locale& locale, const WorkbookConventions& workbook);

}  // namespace quillo
