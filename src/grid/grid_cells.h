#pragma once
// The projected cells of the active sheet as the grid shows them: raw inputs, values and the
// formats the cells carry. The grid only reads them; a refresh replaces all three at once
// or patches the cells an edit changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/cell_map.h"
#include "model/cell_value.h"
#include "model/number_format.h"

namespace quillo {

// What one cell holds after an edit; none where it holds nothing.
struct GridCellPatch {
  CellCoord cell;
  std::optional<std::string> raw;
  std::optional<NumberFormat> format;
  std::optional<CellValue> value;
};

class GridCells {
 public:
  void set(CellMap<std::string> raw, FormatMap formats, CellMap<CellValue> values);
  // Replaces what the patched cells hold and leaves every other cell alone.
  void patch(std::span<const GridCellPatch> cells);

  const CellMap<std::string>& raw_inputs() const { return raw_inputs_; }
  const FormatMap& formats() const { return formats_; }
  const CellMap<CellValue>& values() const { return values_; }

  // Each is empty, or General, where the cell holds nothing.
  std::string cell_raw_input(std::uint32_t col, std::uint32_t row) const;
  CellValue cell_display_value(std::uint32_t col, std::uint32_t row) const;
  NumberFormat cell_format_bytes(std::uint32_t col, std::uint32_t row) const;

 private:
  CellMap<std::string> raw_inputs_;
  FormatMap formats_;
  CellMap<CellValue> values_;
};

}  // namespace quillo
