/*
 * Converts between a NumberFormat and the two bytes that cells carry. The kind byte is the enum
 * value, and the parameter is the value of the one setting that currency, date and time formats
 * use.
 */
#include "interchange/records/export_format.h"

namespace quillo {

ExportFormatBytes export_format_bytes(const NumberFormat& format) {
  // Kinds without a setting write parameter 0.
  std::uint8_t parameter = 0;
  switch (format.kind) {
    case FormatKind::Currency:
      parameter = static_cast<std::uint8_t>(format.currency);
      break;
    case FormatKind::Date:
      parameter = static_cast<std::uint8_t>(format.date_style);
      break;
    case FormatKind::Time:
      parameter = static_cast<std::uint8_t>(format.time_style);
      break;
    default:
      break;
  }
  return {static_cast<std::uint8_t>(format.kind), parameter};
}

NumberFormat number_format_from_bytes(std::uint8_t kind, std::uint8_t parameter) {
  // Any byte past Text, the last kind, reads as a default NumberFormat.
  if (kind > static_cast<std::uint8_t>(FormatKind::Text)) return NumberFormat{};
  const auto k = static_cast<FormatKind>(kind);
  switch (k) {
    case FormatKind::Currency:
      // A parameter at or past the size of its list falls back to USD, ISO or H24, so a corrupt
      // byte never indexes out of range.
      return NumberFormat::of_currency(parameter < kAllCurrencies.size() ? kAllCurrencies[parameter]
                                                                         : Currency::USD);
    case FormatKind::Date:
      return NumberFormat::of_date(parameter < kAllDateStyles.size() ? kAllDateStyles[parameter]
                                                                     : DateStyle::ISO);
    case FormatKind::Time:
      return NumberFormat::of_time(parameter < kAllTimeStyles.size() ? kAllTimeStyles[parameter]
                                                                     : TimeStyle::H24);
    default:
      // The remaining kinds take no setting, so their parameter byte is ignored.
      return NumberFormat::of(k);
  }
}

}  // namespace quillo
