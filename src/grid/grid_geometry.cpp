#include <algorithm>
#include <cmath>

#include "grid/grid_view.h"

namespace quillo {

GridView::GridView() {
  relayout_grid();
}

GridView init_grid() {
  return GridView{};
}

void GridView::set_text_metrics(const GridTextMetrics& metrics) {
  if (metrics == text_metrics) return;
  text_metrics = metrics;
  relayout_grid();
  clamp_scroll();
  layout_dirty = true;
  needs_redraw = true;
}

double GridView::default_column_width() const {
  return kDefaultColumnWidth * zoom;
}

double GridView::default_row_height() const {
  return std::max(text_metrics.cell_line_height + text_metrics.cell_padding,
                  text_metrics.scale * 26.0);
}

double GridView::column_width(std::uint32_t col) const {
  if (auto it = user_column_widths.find(col); it != user_column_widths.end()) {
    return it->second * zoom;
  }
  if (auto it = measured_column_widths.find(col); it != measured_column_widths.end()) {
    return it->second;
  }
  return default_column_width();
}

double GridView::row_height(std::uint32_t row) const {
  if (auto it = row_heights.find(row); it != row_heights.end()) return it->second * zoom;
  return default_row_height();
}

void GridView::relayout_grid() {
  std::vector<std::pair<std::uint32_t, double>> custom;
  custom.reserve(user_column_widths.size() + measured_column_widths.size());
  for (const auto& [col, width] : user_column_widths) {
    if (col < used_columns) custom.emplace_back(col, width * zoom);
  }
  for (const auto& [col, width] : measured_column_widths) {
    if (col < used_columns && !user_column_widths.contains(col)) custom.emplace_back(col, width);
  }
  column_offsets.rebuild(used_columns, default_column_width(), std::move(custom));

  custom.clear();
  for (const auto& [row, height] : row_heights) {
    if (row < used_rows) custom.emplace_back(row, height * zoom);
  }
  row_offsets.rebuild(used_rows, default_row_height(), std::move(custom));
}

double GridView::row_header_width() const {
  return std::max(text_metrics.row_label_width + 2.0 * text_metrics.cell_padding,
                  text_metrics.scale * 56.0);
}

double GridView::column_header_height() const {
  return std::max(text_metrics.header_line_height + text_metrics.header_padding,
                  text_metrics.scale * 28.0);
}

double GridView::row_header_rect() const {
  return viewport.x0 + row_header_width();
}

double GridView::column_header_rect() const {
  return viewport.y0 + column_header_height();
}

Rect GridView::cells_viewport() const {
  return {row_header_rect(), column_header_rect(), viewport.x1 - kScrollbarBand,
          viewport.y1 - kScrollbarBand};
}

bool GridView::viewport_is_usable() const {
  return viewport.width() > row_header_width() && viewport.height() > column_header_height();
}

Rect GridView::cell_rect(std::uint32_t col, std::uint32_t row) const {
  const double x0 = row_header_rect() + column_offset(col) - scroll_x;
  const double y0 = column_header_rect() + row_offset(row) - scroll_y;
  return {x0, y0, x0 + column_width(col), y0 + row_height(row)};
}

namespace {

std::uint32_t first_visible(const AxisOffsets& offsets, double scroll) {
  const std::uint64_t n = offsets.count_at_or_below(scroll);
  const std::uint64_t first = n == 0 ? 0 : n - 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(first, offsets.count()));
}

std::uint32_t visible_end(const AxisOffsets& offsets, double scroll, double extent) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(offsets.count(), offsets.count_below(scroll + extent)));
}

std::vector<std::uint32_t> index_span(std::uint32_t first, std::uint32_t end) {
  std::vector<std::uint32_t> out;
  if (end <= first) return out;
  out.reserve(end - first);
  for (std::uint32_t i = first; i < end; ++i) out.push_back(i);
  return out;
}

}  // namespace

std::uint32_t GridView::first_visible_column() const {
  return first_visible(column_offsets, scroll_x);
}

std::uint32_t GridView::last_visible_column() const {
  return visible_end(column_offsets, scroll_x, cells_viewport().width());
}

std::uint32_t GridView::first_visible_row() const {
  return first_visible(row_offsets, scroll_y);
}

std::uint32_t GridView::last_visible_row() const {
  return visible_end(row_offsets, scroll_y, cells_viewport().height());
}

std::vector<std::uint32_t> GridView::visible_column_range() const {
  return index_span(first_visible_column(), last_visible_column());
}

std::vector<std::uint32_t> GridView::visible_row_range() const {
  return index_span(first_visible_row(), last_visible_row());
}

std::vector<std::uint32_t> visible_window(std::uint32_t selected, std::uint32_t count,
                                          std::uint32_t window) {
  std::vector<std::uint32_t> out;
  if (count == 0) return out;
  const std::int64_t m = std::min(window, count);
  const std::int64_t centre = std::min<std::int64_t>(count - 1, selected);
  const std::int64_t start =
      std::min<std::int64_t>(count - m, std::max<std::int64_t>(centre - m / 2, 0));
  out.reserve(static_cast<std::size_t>(m));
  for (std::int64_t i = start; i < start + m; ++i) out.push_back(static_cast<std::uint32_t>(i));
  return out;
}

std::vector<std::pair<std::uint32_t, Rect>> GridView::cell_rects_fold(
    std::span<const std::uint32_t> rows) const {
  std::vector<std::pair<std::uint32_t, Rect>> out;
  out.reserve(rows.size());
  for (std::uint32_t row : rows) {
    const Rect cell = cell_rect(0, row);
    out.emplace_back(row, Rect{viewport.x0, cell.y0, viewport.x1, cell.y1});
  }
  return out;
}

std::optional<CellCoord> GridView::hit_test_cell(double x, double y) const {
  if (!cells_viewport().contains({x, y})) return std::nullopt;
  const auto col = column_offsets.line_at(x - row_header_rect() + scroll_x);
  const auto row = row_offsets.line_at(y - column_header_rect() + scroll_y);
  if (!col || !row) return std::nullopt;
  return CellCoord{*col, *row};
}

double GridView::max_scroll_x() const {
  return std::max(total_width() - cells_viewport().width(), 0.0);
}

double GridView::max_scroll_y() const {
  return std::max(total_height() - cells_viewport().height(), 0.0);
}

void GridView::clamp_scroll() {
  if (!viewport_is_usable()) return;
  scroll_x = std::clamp(scroll_x, 0.0, max_scroll_x());
  scroll_y = std::clamp(scroll_y, 0.0, max_scroll_y());
}

void GridView::scroll_by(double dx, double dy) {
  scroll_x += dx;
  scroll_y += dy;
  clamp_scroll();
  needs_redraw = true;
}

void GridView::scroll_active_into_view() {
  if (!viewport_is_usable()) return;
  const Rect cells = cells_viewport();
  const double left = column_offset(active_col);
  const double right = left + column_width(active_col);
  if (left < scroll_x) {
    scroll_x = left;
  } else if (right - scroll_x > cells.width()) {
    scroll_x = right - cells.width();
  }
  const double top = row_offset(active_row);
  const double bottom = top + row_height(active_row);
  if (top < scroll_y) {
    scroll_y = top;
  } else if (bottom - scroll_y > cells.height()) {
    scroll_y = bottom - cells.height();
  }
  clamp_scroll();
}

void GridView::set_zoom(double z) {
  if (!std::isfinite(z)) {
    z = 1.0;
  } else {
    z = std::clamp(z, 0.5, 4.0);
  }
  if (std::abs(z - zoom) <= 2.220446049250313e-16) return;
  zoom = z;
  layout_dirty = true;
  relayout_grid();
  scroll_x = std::min(scroll_x, max_scroll_x());
  scroll_y = std::min(scroll_y, max_scroll_y());
}

Rect GridView::vertical_scrollbar_rect() const {
  const Rect cells = cells_viewport();
  return {cells.x1, cells.y0, viewport.x1, cells.y1};
}

Rect GridView::horizontal_scrollbar_rect() const {
  const Rect cells = cells_viewport();
  return {cells.x0, cells.y1, cells.x1, viewport.y1};
}

Rect GridView::scrollbar_geometry(bool vertical) const {
  const Rect track = vertical ? vertical_scrollbar_rect() : horizontal_scrollbar_rect();
  const Rect cells = cells_viewport();
  const double length = vertical ? track.height() : track.width();
  const double content = vertical ? total_height() : total_width();
  const double visible = vertical ? cells.height() : cells.width();
  const double scroll = vertical ? scroll_y : scroll_x;
  double thumb = length;
  if (content > visible) {
    thumb = std::min(std::max(visible * length / content, 28.0 * zoom), length);
  }
  const double range = std::max(content - visible, 0.0);
  const double offset = range > 0.0 ? scroll * (length - thumb) / range : 0.0;
  if (vertical) {
    return {track.x0 + 2.0, track.y0 + offset, track.x1 - 2.0, track.y0 + offset + thumb};
  }
  return {track.x0 + offset, track.y0 + 2.0, track.x0 + offset + thumb, track.y1 - 2.0};
}

std::optional<Rect> GridView::fill_handle_rect() const {
  if (editor || !extra_ranges.empty()) return std::nullopt;
  const Rect corner_cell =
      cell_rect(std::max(anchor_col, active_col), std::max(anchor_row, active_row));
  const double x = corner_cell.x1, y = corner_cell.y1;
  const double half = 4.0 * zoom;
  const Rect cells = cells_viewport();
  const double margin = 8.0 * zoom;
  if (x < cells.x0 - margin || x > cells.x1 + margin || y < cells.y0 - margin ||
      y > cells.y1 + margin) {
    return std::nullopt;
  }
  return Rect{x - half, y - half, x + half, y + half};
}

}  // namespace quillo
