#pragma once
// The raw inputs of one sheet, as the workbook stores them: one text per non-empty cell.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "model/cell_address.h"

namespace quillo {

struct CellCoordHash {
  std::size_t operator()(const CellCoord& key) const noexcept {
    const std::uint64_t x = (std::uint64_t{key.row} << 32 | key.col) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x ^ (x >> 29));
  }
};

using SheetInputs = std::unordered_map<CellCoord, std::string, CellCoordHash>;

}  // namespace quillo
