// Any double in any format must display without a fault (huge, tiny, NaN and infinite values).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/cell_value.h"
#include "model/display_text.h"
#include "model/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One format-selector byte plus the eight bytes of a double are needed. Any bytes after the
  // ninth are ignored.
  if (size < 1 + sizeof(double)) return 0;
  double x = 0;
  // Copying raw bits lets any pattern, including NaNs, infinities and subnormals, reach the
  // formatter.
  std::memcpy(&x, data + 1, sizeof x);
  const std::string_view key[] = {"general",      "number",       "currency:USD", "currency:EUR",
                                  "currency:JPY", "currency:CHF", "percent",      "date:ISO",
                                  "date:Long",    "time:H12",     "time:H24",     "boolean"};
  // The first byte modulo the twelve keys picks the format. For example, byte 14 gives index 2,
  // "currency:USD".
  const auto format = quillo::parse_number_format(key[data[0] % std::size(key)]);
  (void)quillo::format_cell_value(quillo::CellValue::number(x), format);
  (void)quillo::group_digits(data[0] % 20, ",", x);
  return 0;
}
