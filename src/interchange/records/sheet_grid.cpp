/*
 * Builds and queries the sparse, row-major cell list of a sheet grid. Both constructors and place
 * keep cells_ sorted by (row, column), with each slot held at most once. That ordering is what
 * lets at() find a slot by binary search. before() is the single ordering that all three use.
 */
#include "interchange/records/sheet_grid.h"

#include <algorithm>
#include <utility>

namespace quillo {

namespace {

bool before(const PlacedCell& a, std::uint32_t row, std::uint32_t column) {
  return a.row < row || (a.row == row && a.column < column);
}

}  // namespace

SheetGrid::SheetGrid(std::string name, std::uint32_t row_count, std::uint32_t column_count)
    : name(std::move(name)), row_count_(row_count), column_count_(column_count) {}

SheetGrid::SheetGrid(std::string name, std::uint32_t row_count, std::uint32_t column_count,
                     std::vector<PlacedCell> cells)
    : SheetGrid(std::move(name), row_count, column_count) {
  // Out-of-grid cells are dropped before sorting, so neither the sort nor the merge below sees
  // them; a row equal to row_count is already outside.
  std::erase_if(
      cells, [&](const PlacedCell& c) { return c.row >= row_count || c.column >= column_count; });
  // stable_sort keeps cells for the same slot in their given order, so the merge can let the later
  // one win: (0,1,"a") then (0,1,"b") stay in that order and "b" is kept.
  std::stable_sort(cells.begin(), cells.end(), [](const PlacedCell& a, const PlacedCell& b) {
    return before(a, b.row, b.column);
  });
  // Keep the last of each run of equal slots.
  std::vector<PlacedCell> unique;
  unique.reserve(cells.size());
  for (auto& c : cells) {
    if (!unique.empty() && unique.back().row == c.row && unique.back().column == c.column) {
      unique.back() = std::move(c);
    } else {
      unique.push_back(std::move(c));
    }
  }
  cells_ = std::move(unique);
}

bool SheetGrid::place(std::uint32_t row, std::uint32_t column, GridCell cell) {
  if (row >= row_count_ || column >= column_count_) return false;
  // The slot must come strictly after the last cell. If the last cell is at (2,5), then (2,5) and
  // (1,9) are refused, while (2,6) and (3,0) are accepted.
  if (!cells_.empty() && !before(cells_.back(), row, column)) return false;
  cells_.push_back(PlacedCell{row, column, std::move(cell)});
  return true;
}

const GridCell* SheetGrid::at(std::uint32_t row, std::uint32_t column) const {
  // Finds the first cell that is not before (row, column); this is only correct because cells_
  // stays sorted.
  const auto it =
      std::lower_bound(cells_.begin(), cells_.end(), std::pair{row, column},
                       [](const PlacedCell& c, const std::pair<std::uint32_t, std::uint32_t>& key) {
                         return before(c, key.first, key.second);
                       });
  // An out-of-grid slot can never be stored, so it also ends here and yields nullptr.
  if (it == cells_.end() || it->row != row || it->column != column) return nullptr;
  return &it->cell;
}

}  // namespace quillo
