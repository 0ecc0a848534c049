// Typed, pasted and imported cell texts are outside input; each must parse and display.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/cell_input.h"
#include "model/cell_value.h"
#include "model/display_text.h"
#include "model/number_text.h"

// Inputs shorter than one byte are skipped, since the first byte is needed to pick the currency.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The modulo keeps any first byte inside the listed currencies, so every input reaches the
  // parser with some currency.
  const auto currency = static_cast<quillo::Currency>(data[0] % quillo::kAllCurrencies.size());
  // The text is whatever bytes follow. It may be empty and is not checked to be UTF-8.
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const quillo::CellInput input = quillo::parse_cell_input(text, currency);
  // The parsed raw text becomes a number when it reads as a decimal and text otherwise. It is then
  // displayed in the parsed format, and the result is discarded because only a fault matters.
  const auto number = quillo::parse_decimal(input.raw);
  const quillo::CellValue value =
      number ? quillo::CellValue::number(*number) : quillo::CellValue::text(input.raw);
  (void)quillo::format_cell_value(value, input.format);
  return 0;
}
