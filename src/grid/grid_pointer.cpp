/*
 * Turns pointer presses, moves and releases into grid changes. pointer_down tries, in order, a
 * scrollbar, point mode, a header-border resize, the fill handle and then selection. The first one
 * that takes the press records its drag in grid.drags() or sets the selection's selecting flag.
 * pointer_move serves whichever drag is active, checked in a fixed order. pointer_up clears every
 * drag and turns a finished fill drag into a FillRequest, and fill_selection_to runs that same
 * ending without a pointer.
 */
#include "grid/grid_pointer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "grid/grid_editor.h"
#include "grid/grid_point_mode.h"

namespace quillo {

namespace {

// A scrollbar's track and thumb reduced to one axis, so the same arithmetic serves both bars; the
// vertical bar reads y and the horizontal bar reads x.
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

Bar scrollbar(const GridGeometry& geometry, bool vertical) {
  return {vertical ? geometry.vertical_scrollbar_rect() : geometry.horizontal_scrollbar_rect(),
          geometry.scrollbar_geometry(vertical), vertical};
}

double scroll_of(const GridGeometry& geometry, bool vertical) {
  return vertical ? geometry.scroll_y() : geometry.scroll_x();
}

void set_scroll_of(GridGeometry& geometry, bool vertical, double scroll) {
  if (vertical) {
    geometry.set_scroll(geometry.scroll_x(), scroll);
  } else {
    geometry.set_scroll(scroll, geometry.scroll_y());
  }
}

double max_scroll_of(const GridGeometry& geometry, bool vertical) {
  return vertical ? geometry.max_scroll_y() : geometry.max_scroll_x();
}

// Returns true for any press inside either track, whether on the thumb or beside it, so such
// presses never reach selection.
bool press_scrollbar(GridView& grid, double x, double y) {
  GridGeometry& geometry = grid.geometry();
  for (const bool vertical : {false, true}) {
    const Bar bar = scrollbar(geometry, vertical);
    if (!bar.track.contains({x, y})) continue;
    const double pos = bar.pos(x, y);
    const double max = max_scroll_of(geometry, vertical);
    // For example, take a track starting at 0 that is 200 long, a thumb 40 long and max 1000.
    // Travel is 160, and a press at 100 gives 1000 × (100 − 20) / 160 = 500. The clamp holds
    // presses near either end within 0..max.
    if (pos < bar.thumb_start() || pos > bar.thumb_end()) {
      // Jump so that the thumb centres on the pointer.
      set_scroll_of(
          geometry, vertical,
          std::clamp(max * ((pos - bar.start() - bar.thumb_length() * 0.5) / bar.travel()), 0.0,
                     max));
    }
    // The drag is recorded after any jump, so later moves are measured from the new thumb position
    // and the press point.
    grid.drags().scrollbar =
        ScrollbarDrag{vertical ? ScrollbarDrag::Axis::kVertical : ScrollbarDrag::Axis::kHorizontal,
                      pos, scroll_of(geometry, vertical)};
    grid.request_redraw();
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
  // Taking max(below, 1) − 1 keeps line at 0 when below is 0, instead of wrapping the unsigned
  // value.
  const std::uint64_t line = std::max<std::uint64_t>(below, 1) - 1;
  // A line index at or past count() has no far edge to test.
  if (line >= offsets.count()) return std::nullopt;
  const double border = base + offsets.offset(line + 1);
  if (std::abs(pos - border) > reach) return std::nullopt;
  return static_cast<std::uint32_t>(line);
}

bool press_resize(GridView& grid, double x, double y) {
  const GridGeometry& geometry = grid.geometry();
  const Rect& view = geometry.viewport();
  const double cells_x = geometry.row_header_rect(), cells_y = geometry.column_header_rect();
  const double zoom = geometry.zoom();
  // Only presses in the column-header band, right of where the cells begin, can resize a column.
  // base is where column 0 starts on screen after scrolling.
  if (view.y0 <= y && y < cells_y && x >= cells_x) {
    const double base = cells_x - geometry.scroll_x();
    if (auto col = border_near(geometry.column_offsets(), base, x, zoom)) {
      // The press x and the width at press time are stored, so each move sizes from the start of
      // the drag rather than adding up deltas.
      grid.drags().resize =
          ResizeDrag{ResizeDrag::Axis::kColumn, *col, x, geometry.column_width(*col)};
      return true;
    }
  }
  if (view.x0 <= x && x < cells_x && y >= cells_y) {
    const double base = cells_y - geometry.scroll_y();
    if (auto row = border_near(geometry.row_offsets(), base, y, zoom)) {
      grid.drags().resize = ResizeDrag{ResizeDrag::Axis::kRow, *row, y, geometry.row_height(*row)};
      return true;
    }
  }
  return false;
}

bool press_fill_handle(GridView& grid, std::vector<GridEdit>& edits, double x, double y) {
  const auto handle = grid.fill_handle_rect();
  // inset(-3.0) widens the hit area past the handle's own square.
  if (!handle || !handle->inset(-3.0).contains({x, y})) return false;
  commit_editor(grid, edits);
  const CellBounds source = range_bounds(grid.selection().current_range());
  // The drag starts with its end at the source's last corner, which fill_target treats as nothing
  // to fill (dx = dy = 0).
  grid.drags().fill = FillDrag{source, {source.last_col, source.last_row}};
  return true;
}

// Starts a new range (Control), restarts the selection (no modifier) or keeps the anchor
// (Shift alone) before the caller places the corners.
void begin_range(GridSelection& selection, bool shift, bool ctrl) {
  if (ctrl) {
    selection.keep_current_range();
  } else if (!shift) {
    selection.clear_extra_ranges();
  }
}

bool press_selection(GridView& grid, bool shift, bool ctrl, std::vector<GridEdit>& edits, double x,
                     double y) {
  const GridGeometry& geometry = grid.geometry();
  GridSelection& selection = grid.selection();
  const Rect& view = geometry.viewport();
  const double cells_x = geometry.row_header_rect(), cells_y = geometry.column_header_rect();
  const bool restart = ctrl || !shift;
  if (view.y0 <= y && y < cells_y && x >= cells_x) {
    // The hit test runs one pixel below the header band to find the column under x, because the
    // press itself lies above the cells.
    const auto hit = geometry.hit_test_cell(x, cells_y + 1.0);
    if (!hit) return false;
    commit_editor(grid, edits);
    begin_range(selection, shift, ctrl);
    // With Shift alone the existing anchor column is kept, so a Shift press on a header spans from
    // it to the hit column.
    const std::uint32_t anchor_col = restart ? hit->col : selection.anchor().col;
    selection.set_range({anchor_col, geometry.used_rows() - 1}, {hit->col, 0});
  } else if (view.x0 <= x && x < cells_x && y >= cells_y) {
    const auto hit = geometry.hit_test_cell(cells_x + 1.0, y);
    if (!hit) return false;
    commit_editor(grid, edits);
    begin_range(selection, shift, ctrl);
    const std::uint32_t anchor_row = restart ? hit->row : selection.anchor().row;
    selection.set_range({geometry.used_columns() - 1, anchor_row}, {0, hit->row});
  } else {
    const auto hit = geometry.hit_test_cell(x, y);
    if (!hit) return false;
    commit_editor(grid, edits);
    begin_range(selection, shift, ctrl);
    // Without a restart, the kept anchor becomes one corner and the hit cell the other.
    selection.set_range(restart ? *hit : selection.anchor(), *hit);
  }
  // With this flag set, pointer_move moves the active corner while the button stays down.
  selection.set_selecting(true);
  grid.request_redraw();
  return true;
}

}  // namespace

bool pointer_down(GridView& grid, bool shift, bool ctrl, std::vector<GridEdit>& edits, double x,
                  double y) {
  if (!grid.geometry().viewport().contains({x, y})) return false;
  if (press_scrollbar(grid, x, y)) return true;
  // Point mode is checked before resize and selection, so a press on another cell while a formula
  // is typed inserts a reference. A press on the editor's own cell falls through.
  if (point_mode_active(grid)) {
    const auto hit = grid.geometry().hit_test_cell(x, y);
    if (hit && *hit != grid.editor()->cell()) {
      insert_point_reference(grid, hit->col, hit->row);
      return true;
    }
  }
  if (press_resize(grid, x, y)) return true;
  // The fill handle answers only unmodified presses; Shift or Control presses over it go to
  // selection.
  if (!shift && !ctrl && press_fill_handle(grid, edits, x, y)) return true;
  return press_selection(grid, shift, ctrl, edits, x, y);
}

bool pointer_move(GridView& grid, double x, double y) {
  GridGeometry& geometry = grid.geometry();
  GridDrags& drags = grid.drags();
  if (const auto& drag = drags.scrollbar) {
    const bool vertical = drag->axis == ScrollbarDrag::Axis::kVertical;
    const Bar bar = scrollbar(geometry, vertical);
    // The scroll moves by max scroll per pixel of thumb travel, counted from the scroll at press.
    // With travel 160 and max 1000, moving 16 pixels adds 100. clamp_scroll then holds the result
    // in range.
    set_scroll_of(geometry, vertical,
                  drag->scroll_at_press + max_scroll_of(geometry, vertical) *
                                              (bar.pos(x, y) - drag->press) / bar.travel());
    geometry.clamp_scroll();
    grid.request_redraw();
    return true;
  }
  if (auto& drag = drags.fill) {
    const auto hit = geometry.hit_test_cell(x, y);
    // A redraw is requested only when the end cell changes, not on every move within a cell.
    if (hit && *hit != drag->end) {
      drag->end = *hit;
      grid.request_redraw();
    }
    return true;
  }
  // A held point-mode press goes to the reference before resize or selection, and moves off the
  // cells are absorbed.
  if (dragged_point_reference(grid)) {
    if (const auto hit = geometry.hit_test_cell(x, y)) {
      extend_point_reference(grid, hit->col, hit->row);
    }
    return true;
  }
  if (const auto& drag = drags.resize) {
    const bool column = drag->axis == ResizeDrag::Axis::kColumn;
    const double delta = (column ? x : y) - drag->press;
    const double zoom = geometry.zoom();
    // The new size is floored at 40 (columns) or 18 (rows) times zoom, then divided by zoom before
    // it is stored. For example, at zoom 2 with size at press 160 and delta −100: max(60, 80) / 2
    // = 40.
    const double stored =
        std::max(drag->size_at_press + delta, zoom * (column ? 40.0 : 18.0)) / zoom;
    if (column) {
      geometry.set_user_column_width(drag->index, stored);
    } else {
      geometry.set_row_height(drag->index, stored);
    }
    grid.request_redraw();
    return true;
  }
  GridSelection& selection = grid.selection();
  // Moves extend only the active corner; the anchor set at press stays put.
  if (selection.selecting()) {
    const auto hit = geometry.hit_test_cell(x, y);
    if (hit && *hit != selection.active()) {
      selection.set_active(*hit);
      grid.request_redraw();
    }
    return true;
  }
  return false;
}

void pointer_up(GridView& grid) {
  GridDrags& drags = grid.drags();
  drags.resize.reset();
  drags.scrollbar.reset();
  grid.selection().set_selecting(false);
  if (CellEditor* editor = grid.editor()) editor->end_point_drag();
  // std::exchange takes the fill drag and clears it in one step, so the drag is gone even when
  // fill_target finds nothing to fill.
  const std::optional<FillDrag> fill = std::exchange(drags.fill, std::nullopt);
  if (!fill) return;
  if (auto request = fill_target(fill->source, fill->end.col, fill->end.row)) {
    // Because the target lies below or to the right, the source's first corner and the target's
    // last corner span both blocks.
    grid.selection().set_range({request->source.first_col, request->source.first_row},
                               {request->target.last_col, request->target.last_row});
    grid.set_fill_request(*request);
    grid.request_redraw();
  }
}

std::optional<FillRequest> fill_target(const CellBounds& source, std::uint32_t end_col,
                                       std::uint32_t end_row) {
  // The deltas are signed 64-bit, so ends above or left of the source come out negative instead of
  // wrapping.
  const std::int64_t dx = std::int64_t{end_col} - source.last_col;
  const std::int64_t dy = std::int64_t{end_row} - source.last_row;
  if (dx <= 0 && dy <= 0) return std::nullopt;
  if (dy >= 1 && dy >= dx) {
    return FillRequest{source, {source.first_col, source.last_row + 1, source.last_col, end_row}};
  }
  return FillRequest{source, {source.last_col + 1, source.first_row, end_col, source.last_row}};
}

// The end is clamped into the grid, then pointer_up is reused, so this leaves the same request and
// selection as a real drag would.
void fill_selection_to(GridView& grid, std::uint32_t col, std::uint32_t row) {
  const CellBounds source = range_bounds(grid.selection().current_range());
  grid.drags().fill =
      FillDrag{source, {std::min(col, kGridColumns - 1), std::min(row, kGridRows - 1)}};
  pointer_up(grid);
}

bool double_click_cell(GridView& grid, double x, double y) {
  const auto hit = grid.geometry().hit_test_cell(x, y);
  if (!hit) return false;
  // The selection collapses to the hit cell, making it the active cell before begin_edit runs.
  grid.selection().clear_extra_ranges();
  grid.selection().set_range(*hit, *hit);
  begin_edit(grid);
  return true;
}

}  // namespace quillo
