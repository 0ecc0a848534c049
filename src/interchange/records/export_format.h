#pragma once
// The kind and parameter bytes that grid cells carry, to and from the model's NumberFormat.
// The parameter is the position of the currency, date style or clock style in its enum.

#include <cstdint>

#include "model/number_format.h"

namespace quillo {

struct ExportFormatBytes {
  std::uint8_t kind = 0;
  std::uint8_t parameter = 0;
};

ExportFormatBytes export_format_bytes(const NumberFormat& format);

// Unknown kinds read as General and unknown parameters as the first value of their type.
NumberFormat number_format_from_bytes(std::uint8_t kind, std::uint8_t parameter);

}  // namespace quillo
