#include "grid/grid_view.h"

#include <algorithm>

namespace quillo {

GridView init_grid() {
  return GridView{};
}

CellEditor& GridView::open_editor(std::string text) {
  editor_.reset();
  return editor_.emplace(selection_.active(), std::move(text));
}

void GridView::set_sheet_data(CellMap<std::string> raw, FormatMap fmts, CellMap<CellValue> vals) {
  cells_.set(std::move(raw), std::move(fmts), std::move(vals));
  sheet_shown();
}

void GridView::show_sheet(std::shared_ptr<const SheetCellStore> store) {
  cells_.show(std::move(store));
  sheet_shown();
}

void GridView::sheet_shown() {
  std::uint64_t columns = geometry_.used_columns(), rows = geometry_.used_rows();
  cells_.store().for_each_input([&](CellCoord cell, const std::string&) {
    columns = std::max(columns, std::uint64_t{cell.col} + 4);
    rows = std::max(rows, std::uint64_t{cell.row} + 8);
  });
  geometry_.grow_extent(columns, rows);
  column_fit_.reset();
  geometry_.mark_layout_dirty();
  needs_redraw_ = true;
}

void GridView::patch_sheet_data(std::span<const CellCoord> cells, const GridCellSource& source) {
  cells_.patch(cells, source);
  cells_changed(cells);
}

void GridView::cells_changed(std::span<const CellCoord> cells) {
  // A changed cell holds an input now, held one before (so the extent covers it already), or
  // had only its format written: reaching the furthest changed cell gives the inputs room, and
  // costs no lookup per cell.
  if (!cells.empty()) {
    std::uint32_t furthest_col = 0, furthest_row = 0;
    for (const CellCoord cell : cells) {
      furthest_col = std::max(furthest_col, cell.col);
      furthest_row = std::max(furthest_row, cell.row);
    }
    geometry_.grow_extent(
        std::max<std::uint64_t>(geometry_.used_columns(), std::uint64_t{furthest_col} + 4),
        std::max<std::uint64_t>(geometry_.used_rows(), std::uint64_t{furthest_row} + 8));
  }
  // A fit of every cell is due already when the layout is dirty. Past half the sheet,
  // measuring every cell again costs no more than measuring the changed ones, and the cells
  // are not noted one by one first: an edit that recalculates a whole sheet changes millions.
  if (column_fit_.fitted() && !geometry_.layout_dirty()) {
    if (column_fit_.changed_count() + cells.size() > cells_.store().value_count() / 2 + 64) {
      geometry_.mark_layout_dirty();
    } else {
      for (const CellCoord cell : cells) column_fit_.note_changed(cell);
    }
  }
  needs_redraw_ = true;
}

void GridView::patch_sheet_data(std::span<const GridCellPatch> cells) {
  const GridCellPatches patches(cells);
  patch_sheet_data(patches.cells(), patches);
}

void GridView::set_formula_view(bool on) {
  if (on == formula_view_) return;
  formula_view_ = on;
  // The columns fit other texts now.
  geometry_.mark_layout_dirty();
  needs_redraw_ = true;
}

void GridView::move_active_cell(std::int32_t dc, std::int32_t dr, bool extend) {
  selection_.move_active(dc, dr, extend, geometry_.used_columns(), geometry_.used_rows());
  scroll_active_into_view();
  needs_redraw_ = true;
}

void GridView::place_range(CellCoord anchor, CellCoord active) {
  selection_.set_range(anchor, active);
  const CellBounds placed = range_bounds(selection_.current_range());
  geometry_.grow_extent_to_cell(placed.last_col, placed.last_row);
  editor_.reset();
  scroll_active_into_view();
  needs_redraw_ = true;
}

void GridView::select_cell(std::uint32_t col, std::uint32_t row) {
  select_cell_range(col, row, col, row);
}

void GridView::select_cell_range(std::uint32_t ac, std::uint32_t ar, std::uint32_t bc,
                                 std::uint32_t br) {
  selection_.clear_extra_ranges();
  place_range({ac, ar}, {bc, br});
}

void GridView::add_selection_range(std::uint32_t ac, std::uint32_t ar, std::uint32_t bc,
                                   std::uint32_t br) {
  selection_.keep_current_range();
  place_range({ac, ar}, {bc, br});
}

void GridView::select_used_range() {
  if (cells_.store().input_count() == 0) {
    select_cell(0, 0);
    return;
  }
  CellBounds b{kGridColumns - 1, kGridRows - 1, 0, 0};
  cells_.store().for_each_input([&](CellCoord cell, const std::string&) {
    b.first_col = std::min(b.first_col, cell.col);
    b.first_row = std::min(b.first_row, cell.row);
    b.last_col = std::max(b.last_col, cell.col);
    b.last_row = std::max(b.last_row, cell.row);
  });
  // set_sheet_data already grew the extent over every input.
  selection_.clear_extra_ranges();
  place_range({b.last_col, b.last_row}, {b.first_col, b.first_row});
}

void GridView::scroll_active_into_view() {
  geometry_.scroll_into_view(selection_.active());
}

std::vector<CellCoord> GridView::selected_input_cells() const {
  std::vector<CellCoord> keys;
  keys.reserve(cells_.store().input_count());
  cells_.store().for_each_input([&](CellCoord cell, const std::string&) { keys.push_back(cell); });
  return selection_.selected_cells_among(keys);
}

std::optional<Rect> GridView::fill_handle_rect() const {
  if (editor_ || !selection_.extra_ranges().empty()) return std::nullopt;
  const CellBounds range = range_bounds(selection_.current_range());
  const Rect corner_cell = geometry_.cell_rect(range.last_col, range.last_row);
  const double x = corner_cell.x1, y = corner_cell.y1;
  const double half = 4.0 * geometry_.zoom();
  const Rect cells = geometry_.cells_viewport();
  const double margin = 8.0 * geometry_.zoom();
  if (x < cells.x0 - margin || x > cells.x1 + margin || y < cells.y0 - margin ||
      y > cells.y1 + margin) {
    return std::nullopt;
  }
  return Rect{x - half, y - half, x + half, y + half};
}

void GridView::clear_redraw() {
  needs_redraw_ = false;
  geometry_.clear_redraw();
}

}  // namespace quillo
