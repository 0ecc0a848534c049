/*
 * Implements GridSelection and the helpers that turn its unordered ranges into ordered blocks. A
 * single range is counted by its area. Several ranges are counted by a sweep over column slabs
 * that merges row intervals, so overlaps are counted once without listing any cell. Listing walks
 * each range row by row, and a hash set drops repeats only when extra ranges exist. Setters clamp
 * corners into the grid; move_active and clear_extra_ranges discard the ranges kept with Control.
 */
#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "grid/grid_selection.h"

namespace quillo {

// Orders the two corners. For example, anchor (5,2) and active (1,7) give (1,2)-(5,7).
CellBounds range_bounds(const grid::CellRange& range) {
  return {
      std::min(range.anchor_col, range.active_col), std::min(range.anchor_row, range.active_row),
      std::max(range.anchor_col, range.active_col), std::max(range.anchor_row, range.active_row)};
}

namespace {

CellCoord in_grid(CellCoord cell) {
  return {std::min(cell.col, kGridColumns - 1), std::min(cell.row, kGridRows - 1)};
}

// Both sides are widened before the +1 and the multiply, so neither wraps in 32 bits.
std::uint64_t block_area(const CellBounds& b) {
  return (std::uint64_t{b.last_col} - b.first_col + 1) *
         (std::uint64_t{b.last_row} - b.first_row + 1);
}

bool block_contains(const CellBounds& b, CellCoord cell) {
  return cell.col >= b.first_col && cell.col <= b.last_col && cell.row >= b.first_row &&
         cell.row <= b.last_row;
}

// Cells covered by the union of the blocks: column slabs between block edges, and in each
// slab the merged row intervals of the blocks that span it.
std::uint64_t union_area(const std::vector<CellBounds>& blocks) {
  std::vector<std::uint64_t> edges;
  for (const auto& b : blocks) {
    edges.push_back(b.first_col);
    // Each right edge is last_col + 1, making slabs half-open. It is widened so the last grid
    // column does not wrap.
    edges.push_back(std::uint64_t{b.last_col} + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::uint64_t total = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const std::uint64_t left = edges[i], right = edges[i + 1];
    spans.clear();
    for (const auto& b : blocks) {
      // Edges come from every block's sides, so a block covers a slab wholly or not at all; this
      // test picks the blocks that cover it.
      if (b.first_col <= left && std::uint64_t{b.last_col} + 1 >= right) {
        spans.emplace_back(b.first_row, std::uint64_t{b.last_row} + 1);
      }
    }
    std::sort(spans.begin(), spans.end());
    // Once sorted by top, each interval adds only the rows past reach, the first row not yet
    // covered. For example, [0,5), [3,8) and [10,12) add 5, 3 and 2, for 10 rows.
    std::uint64_t covered = 0, reach = 0;
    for (const auto& [top, bottom] : spans) {
      const std::uint64_t from = std::max(top, reach);
      if (bottom > from) covered += bottom - from;
      reach = std::max(reach, bottom);
    }
    total += covered * (right - left);
  }
  return total;
}

}  // namespace

grid::CellRange GridSelection::current_range() const {
  return {anchor_.col, anchor_.row, active_.col, active_.row};
}

std::vector<grid::CellRange> GridSelection::grid_selection_ranges() const {
  std::vector<grid::CellRange> ranges = extra_ranges_;
  ranges.push_back(current_range());
  return ranges;
}

CellBounds GridSelection::selection_bounds() const {
  const auto ranges = grid_selection_ranges();
  // front() always exists, because grid_selection_ranges always appends the current range.
  CellBounds out = range_bounds(ranges.front());
  for (const auto& range : ranges) {
    const CellBounds b = range_bounds(range);
    out.first_col = std::min(out.first_col, b.first_col);
    out.first_row = std::min(out.first_row, b.first_row);
    out.last_col = std::max(out.last_col, b.last_col);
    out.last_row = std::max(out.last_row, b.last_row);
  }
  return out;
}

std::uint64_t GridSelection::selected_cell_count() const {
  std::vector<CellBounds> blocks;
  for (const auto& range : grid_selection_ranges()) blocks.push_back(range_bounds(range));
  // A single block needs no sweep.
  if (blocks.size() == 1) return block_area(blocks.front());
  return union_area(blocks);
}

std::optional<std::vector<CellCoord>> GridSelection::selected_cells(std::uint64_t limit) const {
  const std::uint64_t count = selected_cell_count();
  // Counting comes before listing, so an oversized selection is refused without building it.
  if (count > limit) return std::nullopt;
  std::vector<CellCoord> out;
  out.reserve(static_cast<std::size_t>(count));
  std::unordered_set<CellCoord, CellCoordHash> seen;
  // A lone range cannot repeat cells, so the hash set is used only when extra ranges exist.
  const bool several = !extra_ranges_.empty();
  for (const auto& range : grid_selection_ranges()) {
    const CellBounds b = range_bounds(range);
    // The 64-bit loop counters let row <= last_row end at the grid's last row without wrapping.
    for (std::uint64_t row = b.first_row; row <= b.last_row; ++row) {
      for (std::uint64_t col = b.first_col; col <= b.last_col; ++col) {
        const CellCoord cell{static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row)};
        if (several && !seen.insert(cell).second) continue;
        out.push_back(cell);
      }
    }
  }
  return out;
}

// Cells are filtered range by range in grid_selection_ranges order, with each range's hits sorted
// rows then columns. The seen set keeps a cell covered by two ranges at its first range's place.
// The cost follows the number of cells given times the number of ranges, not the selection's area.
std::vector<CellCoord> GridSelection::selected_cells_among(std::span<const CellCoord> cells) const {
  std::vector<CellCoord> out;
  std::unordered_set<CellCoord, CellCoordHash> seen;
  std::vector<CellCoord> inside;
  for (const auto& range : grid_selection_ranges()) {
    const CellBounds b = range_bounds(range);
    inside.clear();
    for (const CellCoord& cell : cells) {
      if (block_contains(b, cell)) inside.push_back(cell);
    }
    std::sort(inside.begin(), inside.end(), [](CellCoord a, CellCoord c) {
      return a.row != c.row ? a.row < c.row : a.col < c.col;
    });
    for (const CellCoord& cell : inside) {
      if (seen.insert(cell).second) out.push_back(cell);
    }
  }
  return out;
}

std::string GridSelection::selection_text() const {
  // With several ranges only a count is shown, never addresses.
  if (!extra_ranges_.empty()) return fmt::format("{} cells", selected_cell_count());
  const CellBounds b = range_bounds(current_range());
  if (b.first_col == b.last_col && b.first_row == b.last_row) {
    return format_cell_address(b.first_col, b.first_row);
  }
  return fmt::format("{}:{}", format_cell_address(b.first_col, b.first_row),
                     format_cell_address(b.last_col, b.last_row));
}

void GridSelection::set_range(CellCoord anchor, CellCoord active) {
  // Both corners are clamped, so every stored corner lies in the grid.
  anchor_ = in_grid(anchor);
  active_ = in_grid(active);
}

void GridSelection::set_active(CellCoord active) {
  active_ = in_grid(active);
}

void GridSelection::keep_current_range() {
  extra_ranges_.push_back(current_range());
}

void GridSelection::clear_extra_ranges() {
  extra_ranges_.clear();
}

void GridSelection::move_active(std::int32_t dc, std::int32_t dr, bool extend,
                                std::uint32_t columns, std::uint32_t rows) {
  // Keyboard moves drop the Control-kept ranges.
  extra_ranges_.clear();
  // The arithmetic is signed 64-bit and then clamped, so a step past an edge stops there. For
  // example, column 0 with dc −1 stays at 0.
  active_.col = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(std::int64_t{active_.col} + dc, 0, std::int64_t{columns} - 1));
  active_.row = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(std::int64_t{active_.row} + dr, 0, std::int64_t{rows} - 1));
  // Without extend, the range collapses to the moved cell.
  if (!extend) anchor_ = active_;
}

}  // namespace quillo
