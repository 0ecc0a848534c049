/*
 * Lays a workbook's optional currency, date and time choices over the user's locale; the locale's
 * measurement takes no part.
 */
#include "model/conventions.h"

namespace quillo {

EffectiveConventions merge_style_bytes(const Locale& locale, const WorkbookConventions& workbook) {
  return EffectiveConventions{
      .currency = workbook.currency.value_or(locale.currency),
      .date_format = workbook.date_format.value_or(locale.date_format),
      .time_format = workbook.time_format.value_or(locale.time_format),
  };
}

}  // namespace quillo
