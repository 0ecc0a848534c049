#pragma once
// What the commands that write blocks of cells share when they list those cells.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "model/number_format.h"

namespace quillo {

// A position offset past the last 32-bit index stays there, where the action's own check
// refuses it, rather than wrapping round onto the grid's first cells.
inline std::uint32_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(a + b, std::numeric_limits<std::uint32_t>::max()));
}

// General is written as no format at all.
inline std::optional<NumberFormat> written_format(const NumberFormat& format) {
  if (format.kind == FormatKind::General) return std::nullopt;
  return format;
}

}  // namespace quillo
