#pragma once
// One sheet as read from the workbook document: plain owned data that can leave the UI thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "model/cell_address.h"
#include "model/number_format.h"

namespace quillo {

struct SheetCellHash {
  std::size_t operator()(const CellCoord& cell) const noexcept {
    const std::uint64_t x = (std::uint64_t{cell.row} << 32 | cell.col) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x ^ (x >> 29));
  }
};

template <class Value>
using SheetCellMap = std::unordered_map<CellCoord, Value, SheetCellHash>;

struct SheetContents {
  std::string name;                      // empty when the sheet has no name
  SheetCellMap<std::string> raw_inputs;  // non-empty inputs only
  SheetCellMap<NumberFormat> formats;    // formats other than General only
};

}  // namespace quillo
