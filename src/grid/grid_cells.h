#pragma once
// The cells of the active sheet as the grid shows them: raw inputs, values and the formats the
// cells carry. The grid only reads them; a refresh shows a new sheet, or tells it which cells
// an edit changed.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "grid/sheet_cell_store.h"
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

// The cells the grid shows: a store kept by the workbook's projection (shared, never copied),
// or three maps the grid was given outright.
class GridCells {
 public:
  GridCells();
  // Shows cells of its own.
  void set(CellMap<std::string> raw, FormatMap formats, CellMap<CellValue> values);
  // Shows the cells kept in `store`, which its keeper brings up to date in place.
  void show(std::shared_ptr<const SheetCellStore> store);
  // Replaces what `cells` hold with what `source` holds for them and leaves every other cell
  // alone; cells shown from a shared store become a copy of their own first.
  void patch(std::span<const CellCoord> cells, const GridCellSource& source);

  const SheetCellStore& store() const { return *store_; }
  // Null where the cell holds nothing.
  const std::string* raw(CellCoord cell) const { return store_->raw(cell); }
  const NumberFormat* format(CellCoord cell) const { return store_->format(cell); }
  const CellValue* value(CellCoord cell) const { return store_->value(cell); }

  // Each is empty, or General, where the cell holds nothing.
  std::string cell_raw_input(std::uint32_t col, std::uint32_t row) const;
  CellValue cell_display_value(std::uint32_t col, std::uint32_t row) const;
  NumberFormat cell_format_bytes(std::uint32_t col, std::uint32_t row) const;

 private:
  std::shared_ptr<const SheetCellStore> store_;
  // store_, when the cells are the grid's own; patched in place while nothing else holds them.
  CellMapStore* own_ = nullptr;
};

}  // namespace quillo
