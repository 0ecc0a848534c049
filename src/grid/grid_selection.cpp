#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "grid/grid_view.h"

namespace quillo {

CellBounds range_bounds(const grid::CellRange& range) {
  return {
      std::min(range.anchor_col, range.active_col), std::min(range.anchor_row, range.active_row),
      std::max(range.anchor_col, range.active_col), std::max(range.anchor_row, range.active_row)};
}

namespace {

std::uint32_t in_grid_col(std::uint32_t col) {
  return std::min(col, kGridColumns - 1);
}
std::uint32_t in_grid_row(std::uint32_t row) {
  return std::min(row, kGridRows - 1);
}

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
      if (b.first_col <= left && std::uint64_t{b.last_col} + 1 >= right) {
        spans.emplace_back(b.first_row, std::uint64_t{b.last_row} + 1);
      }
    }
    std::sort(spans.begin(), spans.end());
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

std::vector<grid::CellRange> GridView::grid_selection_ranges() const {
  std::vector<grid::CellRange> ranges = extra_ranges;
  ranges.push_back({anchor_col, anchor_row, active_col, active_row});
  return ranges;
}

CellBounds GridView::selection_bounds() const {
  const auto ranges = grid_selection_ranges();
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

std::uint64_t GridView::selected_cell_count() const {
  std::vector<CellBounds> blocks;
  for (const auto& range : grid_selection_ranges()) blocks.push_back(range_bounds(range));
  if (blocks.size() == 1) return block_area(blocks.front());
  return union_area(blocks);
}

std::optional<std::vector<CellCoord>> GridView::selected_cells(std::uint64_t limit) const {
  const std::uint64_t count = selected_cell_count();
  if (count > limit) return std::nullopt;
  std::vector<CellCoord> out;
  out.reserve(static_cast<std::size_t>(count));
  std::unordered_set<CellCoord, CellCoordHash> seen;
  const bool several = !extra_ranges.empty();
  for (const auto& range : grid_selection_ranges()) {
    const CellBounds b = range_bounds(range);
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

std::vector<CellCoord> GridView::selected_cells_among(std::span<const CellCoord> cells) const {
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

std::vector<CellCoord> GridView::selected_input_cells() const {
  std::vector<CellCoord> keys;
  keys.reserve(raw_inputs.size());
  for (const auto& entry : raw_inputs) keys.push_back(entry.first);
  return selected_cells_among(keys);
}

std::string GridView::selection_text() const {
  if (!extra_ranges.empty()) return fmt::format("{} cells", selected_cell_count());
  const CellBounds b = range_bounds({anchor_col, anchor_row, active_col, active_row});
  if (b.first_col == b.last_col && b.first_row == b.last_row) {
    return format_cell_address(b.first_col, b.first_row);
  }
  return fmt::format("{}:{}", format_cell_address(b.first_col, b.first_row),
                     format_cell_address(b.last_col, b.last_row));
}

void GridView::move_active_cell(std::int32_t dc, std::int32_t dr, bool extend) {
  extra_ranges.clear();
  active_col = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(std::int64_t{active_col} + dc, 0, std::int64_t{used_columns} - 1));
  active_row = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(std::int64_t{active_row} + dr, 0, std::int64_t{used_rows} - 1));
  if (!extend) {
    anchor_col = active_col;
    anchor_row = active_row;
  }
  scroll_active_into_view();
  needs_redraw = true;
}

void GridView::select_cell(std::uint32_t col, std::uint32_t row) {
  select_cell_range(col, row, col, row);
}

namespace {

// Makes (ac, ar)-(bc, br) the current range, inside the grid, discarding the editor.
void place_range(GridView& grid, std::uint32_t ac, std::uint32_t ar, std::uint32_t bc,
                 std::uint32_t br) {
  ac = in_grid_col(ac);
  bc = in_grid_col(bc);
  ar = in_grid_row(ar);
  br = in_grid_row(br);
  grid.grow_extent_to_cell(std::max(ac, bc), std::max(ar, br));
  grid.anchor_col = ac;
  grid.anchor_row = ar;
  grid.active_col = bc;
  grid.active_row = br;
  grid.editor.reset();
  grid.scroll_active_into_view();
  grid.needs_redraw = true;
}

}  // namespace

void GridView::select_cell_range(std::uint32_t ac, std::uint32_t ar, std::uint32_t bc,
                                 std::uint32_t br) {
  extra_ranges.clear();
  place_range(*this, ac, ar, bc, br);
}

void GridView::add_selection_range(std::uint32_t ac, std::uint32_t ar, std::uint32_t bc,
                                   std::uint32_t br) {
  extra_ranges.push_back({anchor_col, anchor_row, active_col, active_row});
  place_range(*this, ac, ar, bc, br);
}

void GridView::select_used_range() {
  if (raw_inputs.empty()) {
    select_cell(0, 0);
    return;
  }
  CellBounds b{kGridColumns - 1, kGridRows - 1, 0, 0};
  for (const auto& entry : raw_inputs) {
    const std::uint32_t col = in_grid_col(entry.first.col), row = in_grid_row(entry.first.row);
    b.first_col = std::min(b.first_col, col);
    b.first_row = std::min(b.first_row, row);
    b.last_col = std::max(b.last_col, col);
    b.last_row = std::max(b.last_row, row);
  }
  extra_ranges.clear();
  anchor_col = b.last_col;
  anchor_row = b.last_row;
  active_col = b.first_col;
  active_row = b.first_row;
  editor.reset();
  scroll_active_into_view();
  needs_redraw = true;
}

}  // namespace quillo
