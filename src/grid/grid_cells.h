#pragma once
// The projected cells of the active sheet as the grid shows them: raw inputs, values and the
// formats the cells carry. The grid only reads them; a refresh replaces all three at once
// or patches the cells an edit changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// What a changed cell holds now, read where it is kept; null where it holds nothing. A patch
// copies straight from here, so an edit that changes a million values builds no list of them.
class GridCellSource {
 public:
  virtual ~GridCellSource() = default;
  virtual const std::string* raw(CellCoord cell) const = 0;
  virtual const NumberFormat* format(CellCoord cell) const = 0;
  virtual const CellValue* value(CellCoord cell) const = 0;
};

// A list of patches as a source, for callers that have them at hand.
class GridCellPatches final : public GridCellSource {
 public:
  explicit GridCellPatches(std::span<const GridCellPatch> patches);
  const std::vector<CellCoord>& cells() const { return cells_; }
  const std::string* raw(CellCoord cell) const override;
  const NumberFormat* format(CellCoord cell) const override;
  const CellValue* value(CellCoord cell) const override;

 private:
  const GridCellPatch* find(CellCoord cell) const;
  std::span<const GridCellPatch> patches_;
  std::vector<CellCoord> cells_;
  CellMap<std::size_t> index_;
};

class GridCells {
 public:
  void set(CellMap<std::string> raw, FormatMap formats, CellMap<CellValue> values);
  // Replaces what `cells` hold with what `source` holds for them and leaves every other cell
  // alone. Answers the furthest column and row among them that hold an input, if any does.
  std::optional<CellCoord> patch(std::span<const CellCoord> cells, const GridCellSource& source);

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
