#pragma once
// The selection: the current range (its anchor and its active cell), the ranges kept before
// it with Control, and whether a press is still selecting. Every corner lies in the grid.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "grid/grid_types.h"
#include "model/cell_address.h"

namespace quillo {

class GridSelection {
 public:
  // The most cells that one cell-writing action may carry.
  static constexpr std::uint64_t kDefaultSelectedCellLimit = 16384;

  CellCoord anchor() const { return anchor_; }
  CellCoord active() const { return active_; }
  grid::CellRange current_range() const;
  const std::vector<grid::CellRange>& extra_ranges() const { return extra_ranges_; }
  bool selecting() const { return selecting_; }

  // The extra ranges, then the current one.
  std::vector<grid::CellRange> grid_selection_ranges() const;
  CellBounds selection_bounds() const;
  // Distinct selected cells, counted without listing them.
  std::uint64_t selected_cell_count() const;
  // Every selected cell once, rows outer and columns inner, range by range; none when the
  // selection holds more than `limit` cells (a whole column of a grown sheet holds a million).
  std::optional<std::vector<CellCoord>> selected_cells(
      std::uint64_t limit = kDefaultSelectedCellLimit) const;
  // The selected cells among `cells`, in the order selected_cells would list them.
  std::vector<CellCoord> selected_cells_among(std::span<const CellCoord> cells) const;
  std::string selection_text() const;

  // Places the current range's corners; coordinates past the grid are held at its last column
  // and row. The extra ranges stay.
  void set_range(CellCoord anchor, CellCoord active);
  void set_active(CellCoord active);
  // Keeps the current range as an extra one, as Control does before a new range starts.
  void keep_current_range();
  void clear_extra_ranges();
  // Moves the active cell by (dc, dr) within the first `columns` x `rows` cells and drops the
  // extra ranges; the anchor follows unless `extend`.
  void move_active(std::int32_t dc, std::int32_t dr, bool extend, std::uint32_t columns,
                   std::uint32_t rows);
  void set_selecting(bool selecting) { selecting_ = selecting; }

 private:
  CellCoord anchor_;
  CellCoord active_;
  std::vector<grid::CellRange> extra_ranges_;
  bool selecting_ = false;
};

}  // namespace quillo
