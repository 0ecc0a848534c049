/*
 * Keeps the pixel layout of the grid. Each column and row size comes from a user-set size, a
 * measured width or a default, and relayout_grid turns these into cumulative edges held in two
 * AxisOffsets covering the used extent. Any setter that changes a size, the extent, the zoom or
 * the text metrics calls relayout_grid before totals are read, because scroll limits, visible
 * ranges, hit testing and scrollbar thumbs are all computed from those edges. A screen position is
 * the cell area's origin plus an edge minus the scroll offset, and hit testing runs that the other
 * way. layout_dirty_ asks callers to fit measured widths again and is cleared when they are
 * installed; needs_redraw_ is cleared only through clear_redraw.
 */
#include <algorithm>
#include <cmath>

#include "grid/grid_geometry.h"

namespace quillo {

// Queries read the edges, so the constructor lays out the default 48 by 200 extent at once.
GridGeometry::GridGeometry() {
  relayout_grid();
}

void GridGeometry::set_text_metrics(const GridTextMetrics& metrics) {
  // Equal metrics return early, so a repeated call neither relayouts nor moves the scroll nor
  // forces a redraw.
  if (metrics == text_metrics_) return;
  text_metrics_ = metrics;
  // Relayout must come before clamp_scroll because the scroll limits are read from the rebuilt
  // totals, and new metrics change the default row height and the header sizes.
  relayout_grid();
  clamp_scroll();
  layout_dirty_ = true;
  needs_redraw_ = true;
}

double GridGeometry::default_column_width() const {
  return kDefaultColumnWidth * zoom_;
}

double GridGeometry::default_row_height() const {
  // A row fits one line of cell text plus padding, with a floor of 26 pixels times the metrics
  // scale; e.g. line height 18 and padding 6 at scale 1 give max(24, 26) = 26.
  return std::max(text_metrics_.cell_line_height + text_metrics_.cell_padding,
                  text_metrics_.scale * 26.0);
}

double GridGeometry::column_width(std::uint32_t col) const {
  // Precedence is a user width (stored unzoomed, so scaled here), then a measured width (already
  // zoomed, returned as is), then the default; relayout_grid builds the edges in the same order.
  if (auto it = user_column_widths_.find(col); it != user_column_widths_.end()) {
    return it->second * zoom_;
  }
  if (auto it = measured_column_widths_.find(col); it != measured_column_widths_.end()) {
    return it->second;
  }
  return default_column_width();
}

double GridGeometry::row_height(std::uint32_t row) const {
  // Row heights are stored unzoomed and scaled by the zoom on each read.
  if (auto it = row_heights_.find(row); it != row_heights_.end()) return it->second * zoom_;
  return default_row_height();
}

std::optional<double> GridGeometry::user_column_width(std::uint32_t col) const {
  // Returns the stored unzoomed width, not the one on screen.
  if (auto it = user_column_widths_.find(col); it != user_column_widths_.end()) return it->second;
  return std::nullopt;
}

void GridGeometry::set_user_column_width(std::uint32_t col, double width) {
  // Overwrites any earlier size for the index and relayouts, but neither clamps the scroll nor
  // sets needs_redraw_.
  user_column_widths_[col] = width;
  relayout_grid();
}

void GridGeometry::set_row_height(std::uint32_t row, double height) {
  row_heights_[row] = height;
  relayout_grid();
}

void GridGeometry::set_measured_column_widths(std::unordered_map<std::uint32_t, double> widths) {
  // The whole map is replaced, so a column missing from the new map drops back to a user width or
  // the default.
  measured_column_widths_ = std::move(widths);
  relayout_grid();
  layout_dirty_ = false;
}

bool GridGeometry::grow_extent(std::uint64_t columns, std::uint64_t rows) {
  // The extent only grows: each count becomes the larger of the current and requested value,
  // capped at the grid size, computed in 64 bits so huge requests cap instead of wrapping; e.g.
  // used 48 with a request of 30 stays 48.
  const auto new_columns = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(used_columns_, columns), kGridColumns));
  const auto new_rows = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(used_rows_, rows), kGridRows));
  // No relayout happens when neither count changed.
  if (new_columns == used_columns_ && new_rows == used_rows_) return false;
  used_columns_ = new_columns;
  used_rows_ = new_rows;
  relayout_grid();
  return true;
}

bool GridGeometry::grow_extent_to_cell(std::uint32_t col, std::uint32_t row) {
  // The margin of 4 columns and 8 rows is added in 64 bits, so an index near the 32-bit maximum
  // cannot wrap before grow_extent caps it; e.g. cell (10, 300) asks for 14 columns and 308 rows.
  return grow_extent(std::uint64_t{col} + 4, std::uint64_t{row} + 8);
}

void GridGeometry::relayout_grid() {
  // Only sizes that differ from the default become custom entries, and indices at or past the used
  // extent are dropped because the offsets cover just used_columns_ and used_rows_.
  std::vector<std::pair<std::uint32_t, double>> custom;
  custom.reserve(user_column_widths_.size() + measured_column_widths_.size());
  for (const auto& [col, width] : user_column_widths_) {
    if (col < used_columns_) custom.emplace_back(col, width * zoom_);
  }
  for (const auto& [col, width] : measured_column_widths_) {
    // A measured width is skipped when the column has a user width, so each column appears at most
    // once.
    if (col < used_columns_ && !user_column_widths_.contains(col)) custom.emplace_back(col, width);
  }
  column_offsets_.rebuild(used_columns_, default_column_width(), std::move(custom));

  // The vector was moved from above; clear puts it in a known empty state before it is refilled
  // with rows.
  custom.clear();
  for (const auto& [row, height] : row_heights_) {
    if (row < used_rows_) custom.emplace_back(row, height * zoom_);
  }
  row_offsets_.rebuild(used_rows_, default_row_height(), std::move(custom));
}

// Wide enough for the row label plus padding on both sides, with a floor of 56 pixels times the
// metrics scale.
double GridGeometry::row_header_width() const {
  return std::max(text_metrics_.row_label_width + 2.0 * text_metrics_.cell_padding,
                  text_metrics_.scale * 56.0);
}

double GridGeometry::column_header_height() const {
  return std::max(text_metrics_.header_line_height + text_metrics_.header_padding,
                  text_metrics_.scale * 28.0);
}

double GridGeometry::row_header_rect() const {
  // Returns one x coordinate, the viewport's left edge plus the row header width.
  return viewport_.x0 + row_header_width();
}

double GridGeometry::column_header_rect() const {
  return viewport_.y0 + column_header_height();
}

// The cell area sits right of the row header and below the column header, leaving kScrollbarBand
// at the right and bottom for the scrollbar tracks.
Rect GridGeometry::cells_viewport() const {
  return {row_header_rect(), column_header_rect(), viewport_.x1 - kScrollbarBand,
          viewport_.y1 - kScrollbarBand};
}

bool GridGeometry::viewport_is_usable() const {
  // Compares the viewport only with the header sizes; clamp_scroll and scroll_into_view do nothing
  // while this is false.
  return viewport_.width() > row_header_width() && viewport_.height() > column_header_height();
}

Rect GridGeometry::cell_rect(std::uint32_t col, std::uint32_t row) const {
  // Example: viewport x0 0, row header 56, column 2 after two default columns at zoom 1 has offset
  // 216; with scroll_x_ 100 it starts at 0 + 56 + 216 - 100 = 172 and is 108 wide. The rect is not
  // clipped to the cell area.
  const double x0 = row_header_rect() + column_offset(col) - scroll_x_;
  const double y0 = column_header_rect() + row_offset(row) - scroll_y_;
  return {x0, y0, x0 + column_width(col), y0 + row_height(row)};
}

namespace {

std::uint32_t first_visible(const AxisOffsets& offsets, double scroll) {
  // If count_at_or_below reports n for the scroll position, the first index is n - 1 (0 when n is
  // 0), never above the axis count.
  const std::uint64_t n = offsets.count_at_or_below(scroll);
  const std::uint64_t first = n == 0 ? 0 : n - 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(first, offsets.count()));
}

std::uint32_t visible_end(const AxisOffsets& offsets, double scroll, double extent) {
  // The end is what count_below reports for the far edge of the cell area, capped at the axis
  // count, so it is one past the last index to paint.
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(offsets.count(), offsets.count_below(scroll + extent)));
}

std::vector<std::uint32_t> index_span(std::uint32_t first, std::uint32_t end) {
  std::vector<std::uint32_t> out;
  // An end at or before first gives an empty list instead of wrapping the unsigned difference.
  if (end <= first) return out;
  out.reserve(end - first);
  for (std::uint32_t i = first; i < end; ++i) out.push_back(i);
  return out;
}

// `scroll` moved the least distance that brings [start, end) into `extent`: back to the
// start when the start is hidden, else forward until the end shows.
double scroll_showing(double scroll, double start, double end, double extent) {
  // Example: scroll 100, extent 200, span [300, 408): the start is not hidden and 408 - 100 = 308
  // exceeds 200, so the scroll becomes 208 and the span's end meets the far edge.
  if (start < scroll) return start;
  if (end - scroll > extent) return end - extent;
  return scroll;
}

}  // namespace

std::uint32_t GridGeometry::first_visible_column() const {
  return first_visible(column_offsets_, scroll_x_);
}

std::uint32_t GridGeometry::last_visible_column() const {
  // The extent is the cell area's size, so header and scrollbar bands add no visible columns.
  return visible_end(column_offsets_, scroll_x_, cells_viewport().width());
}

std::uint32_t GridGeometry::first_visible_row() const {
  return first_visible(row_offsets_, scroll_y_);
}

std::uint32_t GridGeometry::last_visible_row() const {
  return visible_end(row_offsets_, scroll_y_, cells_viewport().height());
}

std::vector<std::uint32_t> GridGeometry::visible_column_range() const {
  // The vector lists every index from first to end, ready for the painters to loop over.
  return index_span(first_visible_column(), last_visible_column());
}

std::vector<std::uint32_t> GridGeometry::visible_row_range() const {
  return index_span(first_visible_row(), last_visible_row());
}

std::vector<std::uint32_t> visible_window(std::uint32_t selected, std::uint32_t count,
                                          std::uint32_t window) {
  std::vector<std::uint32_t> out;
  if (count == 0) return out;
  // m is the window capped at count and the centre is the selection capped at the last index; the
  // start sits m / 2 before it, then is shifted to keep [start, start + m) within [0, count). With
  // count 100 and window 7, selected 10 gives 7..13, selected 98 gives 93..99; count 3 gives 0..2.
  const std::int64_t m = std::min(window, count);
  const std::int64_t centre = std::min<std::int64_t>(count - 1, selected);
  const std::int64_t start =
      std::min<std::int64_t>(count - m, std::max<std::int64_t>(centre - m / 2, 0));
  out.reserve(static_cast<std::size_t>(m));
  for (std::int64_t i = start; i < start + m; ++i) out.push_back(static_cast<std::uint32_t>(i));
  return out;
}

std::vector<std::pair<std::uint32_t, Rect>> GridGeometry::cell_rects_fold(
    std::span<const std::uint32_t> rows) const {
  std::vector<std::pair<std::uint32_t, Rect>> out;
  out.reserve(rows.size());
  for (std::uint32_t row : rows) {
    // Column 0 only supplies the row's y position; the result spans the whole viewport width,
    // headers and scrollbar band included.
    const Rect cell = cell_rect(0, row);
    out.emplace_back(row, Rect{viewport_.x0, cell.y0, viewport_.x1, cell.y1});
  }
  return out;
}

std::optional<CellCoord> GridGeometry::hit_test_cell(double x, double y) const {
  // Points in the headers or scrollbar bands are rejected first; the rest are turned into content
  // coordinates by undoing the cell_rect formula, and no cell is returned when line_at finds none
  // on either axis.
  if (!cells_viewport().contains({x, y})) return std::nullopt;
  const auto col = column_offsets_.line_at(x - row_header_rect() + scroll_x_);
  const auto row = row_offsets_.line_at(y - column_header_rect() + scroll_y_);
  if (!col || !row) return std::nullopt;
  return CellCoord{*col, *row};
}

double GridGeometry::max_scroll_x() const {
  // The floor of zero keeps the clamp range valid when the content is smaller than the cell area.
  return std::max(total_width() - cells_viewport().width(), 0.0);
}

double GridGeometry::max_scroll_y() const {
  return std::max(total_height() - cells_viewport().height(), 0.0);
}

void GridGeometry::set_scroll(double x, double y) {
  // No redraw flag is set here either.
  scroll_x_ = x;
  scroll_y_ = y;
}

void GridGeometry::clamp_scroll() {
  // While the viewport is unusable the offsets are left as they are, so a window shrunk below the
  // headers keeps its scroll position.
  if (!viewport_is_usable()) return;
  scroll_x_ = std::clamp(scroll_x_, 0.0, max_scroll_x());
  scroll_y_ = std::clamp(scroll_y_, 0.0, max_scroll_y());
}

void GridGeometry::scroll_by(double dx, double dy) {
  scroll_x_ += dx;
  scroll_y_ += dy;
  clamp_scroll();
  // needs_redraw_ is set even when clamping left the offsets unchanged.
  needs_redraw_ = true;
}

void GridGeometry::scroll_into_view(CellCoord cell) {
  if (!viewport_is_usable()) return;
  const Rect cells = cells_viewport();
  // Works in content coordinates, one axis at a time; a cell larger than the cell area ends with
  // its far edge aligned, so its start can be out of view. The final clamp keeps the result within
  // the scroll limits.
  const double left = column_offset(cell.col);
  scroll_x_ = scroll_showing(scroll_x_, left, left + column_width(cell.col), cells.width());
  const double top = row_offset(cell.row);
  scroll_y_ = scroll_showing(scroll_y_, top, top + row_height(cell.row), cells.height());
  clamp_scroll();
}

void GridGeometry::set_zoom(double z) {
  // Non-finite input becomes 1; finite input is clamped, e.g. 6 becomes 4 and 0.2 becomes 0.5.
  if (!std::isfinite(z)) {
    z = 1.0;
  } else {
    z = std::clamp(z, 0.5, 4.0);
  }
  // A change no larger than this tolerance is ignored, so setting the same zoom again neither
  // relayouts nor marks the layout dirty.
  if (std::abs(z - zoom_) <= 2.220446049250313e-16) return;
  // The layout turns dirty because measured widths are stored zoomed and now reflect the old zoom.
  zoom_ = z;
  layout_dirty_ = true;
  relayout_grid();
  // Only the upper limit is applied, after relayout so the new totals count; zooming out shrinks
  // the content and can pull the scroll back.
  scroll_x_ = std::min(scroll_x_, max_scroll_x());
  scroll_y_ = std::min(scroll_y_, max_scroll_y());
}

Rect GridGeometry::vertical_scrollbar_rect() const {
  const Rect cells = cells_viewport();
  // The vertical track fills the band right of the cell area at the cell area's height; neither
  // track covers the bottom-right corner.
  return {cells.x1, cells.y0, viewport_.x1, cells.y1};
}

Rect GridGeometry::horizontal_scrollbar_rect() const {
  const Rect cells = cells_viewport();
  return {cells.x0, cells.y1, cells.x1, viewport_.y1};
}

Rect GridGeometry::scrollbar_geometry(bool vertical) const {
  const Rect track = vertical ? vertical_scrollbar_rect() : horizontal_scrollbar_rect();
  const Rect cells = cells_viewport();
  const double length = vertical ? track.height() : track.width();
  const double content = vertical ? total_height() : total_width();
  const double visible = vertical ? cells.height() : cells.width();
  const double scroll = vertical ? scroll_y_ : scroll_x_;
  // When the content fits, the thumb fills the whole track.
  double thumb = length;
  if (content > visible) {
    // The thumb length is proportional to the visible share, never below 28 times the zoom nor
    // above the track; e.g. content 2000, visible 500, track 500 gives 125.
    thumb = std::min(std::max(visible * length / content, 28.0 * zoom_), length);
  }
  const double range = std::max(content - visible, 0.0);
  // The scroll range maps onto the track length minus the thumb; continuing the example, range
  // 1500 and scroll 750 give 750 × 375 / 1500 = 187.5, and full scroll puts the thumb at the
  // track's end.
  const double offset = range > 0.0 ? scroll * (length - thumb) / range : 0.0;
  if (vertical) {
    // The thumb is inset 2 pixels on both sides across the track.
    return {track.x0 + 2.0, track.y0 + offset, track.x1 - 2.0, track.y0 + offset + thumb};
  }
  return {track.x0 + offset, track.y0 + 2.0, track.x0 + offset + thumb, track.y1 - 2.0};
}

}  // namespace quillo
