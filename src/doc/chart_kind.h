#pragma once
// The two kinds of chart a sheet can hold.

#include <cstdint>

namespace quillo {

// Stored as "column" and "line".
enum class ChartKind : std::uint8_t { Column, Line };

}  // namespace quillo
