#include "grid/grid_pointer.h"

#include <algorithm>
#include <cmath>

#include "grid/grid_editor.h"
#include "grid/grid_point_mode.h"

namespace quillo {

namespace {

struct Bar {
  Rect track;
  Rect thumb;
  bool vertical;
  double pos(double x, double y) const { return vertical ? y : x; }
  double start() const { return vertical ? track.y0 : track.x0; }
  double length() const { return vertical ? track.height() : track.width(); }
  double thumb_start() const { return vertical ? thumb.y0 : thumb.x0; }
  double thumb_end() const { return vertical ? thumb.y1 : thumb.x1; }
  double thumb_length() const { return thumb_end() - thumb_start(); }
  // Scroll per pixel of thumb travel.
  double travel() const { return std::max(length() - thumb_length(), 1.0); }
};

Bar scrollbar(const GridView& grid, bool vertical) {
  return {vertical ? grid.vertical_scrollbar_rect() : grid.horizontal_scrollbar_rect(),
          grid.scrollbar_geometry(vertical), vertical};
}

double& scroll_of(GridView& grid, bool vertical) {
  return vertical ? grid.scroll_y : grid.scroll_x;
}

double max_scroll_of(const GridView& grid, bool vertical) {
  return vertical ? grid.max_scroll_y() : grid.max_scroll_x();
}

bool press_scrollbar(GridView& grid, double x, double y) {
  for (const bool vertical : {false, true}) {
    const Bar bar = scrollbar(grid, vertical);
    if (!bar.track.contains({x, y})) continue;
    const double pos = bar.pos(x, y);
    const double max = max_scroll_of(grid, vertical);
    double& scroll = scroll_of(grid, vertical);
    if (pos < bar.thumb_start() || pos > bar.thumb_end()) {
      // Jump so that the thumb centres on the pointer.
      scroll = std::clamp(max * ((pos - bar.start() - bar.thumb_length() * 0.5) / bar.travel()),
                          0.0, max);
    }
    grid.scrollbar_drag = {pos, scroll,
                           vertical ? ScrollbarDrag::kVertical : ScrollbarDrag::kHorizontal};
    grid.needs_redraw = true;
    return true;
  }
  return false;
}

// The first line whose far edge lies within 4 x zoom of `pos`, `base` being where line 0
// starts on screen. Edges never decrease, so only the first edge at or past pos - 4 x zoom
// can qualify.
std::optional<std::uint32_t> border_near(const AxisOffsets& offsets, double base, double pos,
                                         double zoom) {
  const double reach = 4.0 * zoom;
  const std::uint64_t below = offsets.count_below(pos - reach - base);
  const std::uint64_t line = std::max<std::uint64_t>(below, 1) - 1;
  if (line >= offsets.count()) return std::nullopt;
  const double border = base + offsets.offset(line + 1);
  if (std::abs(pos - border) > reach) return std::nullopt;
  return static_cast<std::uint32_t>(line);
}

bool press_resize(GridView& grid, double x, double y) {
  const Rect& view = grid.viewport;
  const double cells_x = grid.row_header_rect(), cells_y = grid.column_header_rect();
  if (view.y0 <= y && y < cells_y && x >= cells_x) {
    if (auto col = border_near(grid.column_offsets, cells_x - grid.scroll_x, x, grid.zoom)) {
      grid.resize_drag = {ResizeDrag::kColumn, *col, x, grid.column_width(*col)};
      return true;
    }
  }
  if (view.x0 <= x && x < cells_x && y >= cells_y) {
    if (auto row = border_near(grid.row_offsets, cells_y - grid.scroll_y, y, grid.zoom)) {
      grid.resize_drag = {ResizeDrag::kRow, *row, y, grid.row_height(*row)};
      return true;
    }
  }
  return false;
}

bool press_fill_handle(GridView& grid, std::vector<GridEdit>& edits, double x, double y) {
  const auto handle = grid.fill_handle_rect();
  if (!handle || !handle->inset(-3.0).contains({x, y})) return false;
  commit_editor(grid, edits);
  const CellBounds source =
      range_bounds({grid.anchor_col, grid.anchor_row, grid.active_col, grid.active_row});
  grid.fill_drag = {1, source, source.last_col, source.last_row};
  return true;
}

// Starts a new range (Control), restarts the selection (no modifier) or keeps the anchor
// (Shift alone) before the caller places the corners.
void begin_range(GridView& grid, bool shift, bool ctrl) {
  if (ctrl) {
    grid.extra_ranges.push_back(
        {grid.anchor_col, grid.anchor_row, grid.active_col, grid.active_row});
  } else if (!shift) {
    grid.extra_ranges.clear();
  }
}

bool press_selection(GridView& grid, bool shift, bool ctrl, std::vector<GridEdit>& edits, double x,
                     double y) {
  const Rect& view = grid.viewport;
  const double cells_x = grid.row_header_rect(), cells_y = grid.column_header_rect();
  const bool restart = ctrl || !shift;
  if (view.y0 <= y && y < cells_y && x >= cells_x) {
    const auto hit = grid.hit_test_cell(x, cells_y + 1.0);
    if (!hit) return false;
    commit_editor(grid, edits);
    begin_range(grid, shift, ctrl);
    if (restart) grid.anchor_col = hit->col;
    grid.anchor_row = grid.used_rows - 1;
    grid.active_col = hit->col;
    grid.active_row = 0;
  } else if (view.x0 <= x && x < cells_x && y >= cells_y) {
    const auto hit = grid.hit_test_cell(cells_x + 1.0, y);
    if (!hit) return false;
    commit_editor(grid, edits);
    begin_range(grid, shift, ctrl);
    if (restart) grid.anchor_row = hit->row;
    grid.anchor_col = grid.used_columns - 1;
    grid.active_col = 0;
    grid.active_row = hit->row;
  } else {
    const auto hit = grid.hit_test_cell(x, y);
    if (!hit) return false;
    commit_editor(grid, edits);
    begin_range(grid, shift, ctrl);
    if (restart) {
      grid.anchor_col = hit->col;
      grid.anchor_row = hit->row;
    }
    grid.active_col = hit->col;
    grid.active_row = hit->row;
  }
  grid.selecting = true;
  grid.needs_redraw = true;
  return true;
}

}  // namespace

bool pointer_down(GridView& grid, bool shift, bool ctrl, std::vector<GridEdit>& edits, double x,
                  double y) {
  grid.pointer_x = x;
  grid.pointer_y = y;
  if (!grid.viewport.contains({x, y})) return false;
  if (press_scrollbar(grid, x, y)) return true;
  if (point_mode_active(grid)) {
    const auto hit = grid.hit_test_cell(x, y);
    if (hit && *hit != grid.editor->cell) {
      insert_point_reference(grid, hit->col, hit->row);
      return true;
    }
  }
  if (press_resize(grid, x, y)) return true;
  if (!shift && !ctrl && press_fill_handle(grid, edits, x, y)) return true;
  return press_selection(grid, shift, ctrl, edits, x, y);
}

bool pointer_move(GridView& grid, double x, double y) {
  grid.pointer_x = x;
  grid.pointer_y = y;
  if (grid.scrollbar_drag.axis != ScrollbarDrag::kNone) {
    const bool vertical = grid.scrollbar_drag.axis == ScrollbarDrag::kVertical;
    const Bar bar = scrollbar(grid, vertical);
    scroll_of(grid, vertical) =
        grid.scrollbar_drag.scroll_at_press +
        max_scroll_of(grid, vertical) * (bar.pos(x, y) - grid.scrollbar_drag.press) / bar.travel();
    grid.clamp_scroll();
    grid.needs_redraw = true;
    return true;
  }
  if (grid.fill_drag.active != 0) {
    const auto hit = grid.hit_test_cell(x, y);
    if (hit && *hit != CellCoord{grid.fill_drag.end_col, grid.fill_drag.end_row}) {
      grid.fill_drag.end_col = hit->col;
      grid.fill_drag.end_row = hit->row;
      grid.needs_redraw = true;
    }
    return true;
  }
  if (grid.point_drag) {
    const auto hit = grid.hit_test_cell(x, y);
    if (hit && grid.point_ref_active != 0) extend_point_reference(grid, hit->col, hit->row);
    return true;
  }
  if (grid.resize_drag.axis != ResizeDrag::kNone) {
    const bool column = grid.resize_drag.axis == ResizeDrag::kColumn;
    const double delta = (column ? x : y) - grid.resize_drag.press;
    const double least = grid.zoom * (column ? 40.0 : 18.0);
    const double stored = std::max(grid.resize_drag.size_at_press + delta, least) / grid.zoom;
    (column ? grid.user_column_widths : grid.row_heights)[grid.resize_drag.index] = stored;
    grid.relayout_grid();
    grid.needs_redraw = true;
    return true;
  }
  if (grid.selecting) {
    const auto hit = grid.hit_test_cell(x, y);
    if (hit && *hit != CellCoord{grid.active_col, grid.active_row}) {
      grid.active_col = hit->col;
      grid.active_row = hit->row;
      grid.needs_redraw = true;
    }
    return true;
  }
  return false;
}

void pointer_up(GridView& grid) {
  grid.resize_drag.axis = ResizeDrag::kNone;
  grid.scrollbar_drag.axis = ScrollbarDrag::kNone;
  grid.selecting = false;
  grid.point_drag = false;
  const FillDrag fill = grid.fill_drag;
  grid.fill_drag.active = 0;
  if (fill.active == 0) return;
  if (auto request = fill_target(fill.source, fill.end_col, fill.end_row)) {
    grid.anchor_col = request->source.first_col;
    grid.anchor_row = request->source.first_row;
    grid.active_col = request->target.last_col;
    grid.active_row = request->target.last_row;
    grid.fill_request = *request;
    grid.needs_redraw = true;
  }
}

std::optional<FillRequest> fill_target(const CellBounds& source, std::uint32_t end_col,
                                       std::uint32_t end_row) {
  const std::int64_t dx = std::int64_t{end_col} - source.last_col;
  const std::int64_t dy = std::int64_t{end_row} - source.last_row;
  if (dx <= 0 && dy <= 0) return std::nullopt;
  if (dy >= 1 && dy >= dx) {
    return FillRequest{source, {source.first_col, source.last_row + 1, source.last_col, end_row}};
  }
  return FillRequest{source, {source.last_col + 1, source.first_row, end_col, source.last_row}};
}

void fill_selection_to(GridView& grid, std::uint32_t col, std::uint32_t row) {
  const CellBounds source =
      range_bounds({grid.anchor_col, grid.anchor_row, grid.active_col, grid.active_row});
  grid.fill_drag = {1, source, std::min(col, kGridColumns - 1), std::min(row, kGridRows - 1)};
  pointer_up(grid);
}

bool double_click_cell(GridView& grid, double x, double y) {
  const auto hit = grid.hit_test_cell(x, y);
  if (!hit) return false;
  grid.extra_ranges.clear();
  grid.anchor_col = grid.active_col = hit->col;
  grid.anchor_row = grid.active_row = hit->row;
  begin_edit(grid);
  return true;
}

}  // namespace quillo
