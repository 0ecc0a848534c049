#pragma once
// Where everything in the grid sits: column and row sizes and edges, the used extent, the
// viewport and its header bands, zoom, scroll, visible ranges, hit testing and scrollbars.
// The edges are rebuilt whenever a size, the extent, the zoom or the text metrics change, so
// they always agree with the sizes.
//
// Coordinates are logical window pixels with y downwards. Column and row indices never leave
// the workbook grid: the used extent grows at most to 16,384 columns and 1,048,576 rows.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grid/axis_offsets.h"
#include "grid/grid_types.h"
#include "model/cell_address.h"
#include "runtime/ui/geometry.h"

namespace quillo {

using Rect = zarn::ui::Rect;

// Default size of a column at zoom 1.
inline constexpr double kDefaultColumnWidth = 108.0;
// Width of the scrollbar bands at the right and bottom of the grid.
inline constexpr double kScrollbarBand = 16.0;

class GridGeometry {
 public:
  GridGeometry();

  // The window area the grid fills, headers and scrollbars included. Setting it leaves the
  // scroll as it is.
  const Rect& viewport() const { return viewport_; }
  void set_viewport(const Rect& viewport) { viewport_ = viewport; }

  double zoom() const { return zoom_; }
  // Clamped to 0.5 .. 4 (1 when not finite); a new zoom marks the layout dirty and pulls the
  // scroll back under its new limits.
  void set_zoom(double zoom);

  const GridTextMetrics& text_metrics() const { return text_metrics_; }
  // New metrics lay the grid out again, clamp the scroll and mark the layout dirty.
  void set_text_metrics(const GridTextMetrics& metrics);

  // The used extent: the columns and rows laid out.
  std::uint32_t used_columns() const { return used_columns_; }
  std::uint32_t used_rows() const { return used_rows_; }
  // Grows the used extent to at least the given counts (capped at the grid); true if it grew.
  bool grow_extent(std::uint64_t columns, std::uint64_t rows);
  // Grows the extent so that (col, row) and a margin past it are laid out.
  bool grow_extent_to_cell(std::uint32_t col, std::uint32_t row);

  // Sizes on screen.
  double column_width(std::uint32_t col) const;
  double row_height(std::uint32_t row) const;
  double default_column_width() const;
  double default_row_height() const;
  // A width or height that the user dragged, stored unzoomed; the grid is laid out again.
  std::optional<double> user_column_width(std::uint32_t col) const;
  bool any_user_column_width() const { return !user_column_widths_.empty(); }
  void set_user_column_width(std::uint32_t col, double width);
  void set_row_height(std::uint32_t row, double height);
  // Widths fitted to the cells' texts, already zoomed; a user width wins over them. Installing
  // them lays the grid out again and leaves the layout clean.
  const std::unordered_map<std::uint32_t, double>& measured_column_widths() const {
    return measured_column_widths_;
  }
  void set_measured_column_widths(std::unordered_map<std::uint32_t, double> widths);

  // Whether the measured widths must be fitted again before the next paint.
  bool layout_dirty() const { return layout_dirty_; }
  void mark_layout_dirty() { layout_dirty_ = true; }

  // Edges.
  const AxisOffsets& column_offsets() const { return column_offsets_; }
  const AxisOffsets& row_offsets() const { return row_offsets_; }
  double column_offset(std::uint64_t index) const { return column_offsets_.offset(index); }
  double row_offset(std::uint64_t index) const { return row_offsets_.offset(index); }
  double total_width() const { return column_offsets_.total(); }
  double total_height() const { return row_offsets_.total(); }
  double row_header_width() const;
  double column_header_height() const;
  double row_header_rect() const;     // x where the cell area begins
  double column_header_rect() const;  // y where the cell area begins
  Rect cells_viewport() const;
  bool viewport_is_usable() const;
  Rect cell_rect(std::uint32_t col, std::uint32_t row) const;

  // Visible ranges.
  std::uint32_t first_visible_column() const;
  std::uint32_t last_visible_column() const;  // one past the last visible column
  std::uint32_t first_visible_row() const;
  std::uint32_t last_visible_row() const;  // one past the last visible row
  std::vector<std::uint32_t> visible_column_range() const;
  std::vector<std::uint32_t> visible_row_range() const;
  // Each row with its bounds across the whole grid area.
  std::vector<std::pair<std::uint32_t, Rect>> cell_rects_fold(
      std::span<const std::uint32_t> rows) const;

  std::optional<CellCoord> hit_test_cell(double x, double y) const;

  // Scrolling. set_scroll takes the offsets as given; clamp_scroll pulls them into range
  // unless the viewport is too small to show any cell.
  double scroll_x() const { return scroll_x_; }
  double scroll_y() const { return scroll_y_; }
  void set_scroll(double x, double y);
  double max_scroll_x() const;
  double max_scroll_y() const;
  void clamp_scroll();
  void scroll_by(double dx, double dy);
  // Scrolls the least distance that shows the whole cell.
  void scroll_into_view(CellCoord cell);

  // Scrollbars.
  Rect vertical_scrollbar_rect() const;
  Rect horizontal_scrollbar_rect() const;
  Rect scrollbar_geometry(bool vertical) const;  // the thumb

  // Whether scrolling or new text metrics moved what is on screen since clear_redraw.
  bool needs_redraw() const { return needs_redraw_; }
  void clear_redraw() { needs_redraw_ = false; }

 private:
  void relayout_grid();

  AxisOffsets column_offsets_;
  AxisOffsets row_offsets_;
  std::unordered_map<std::uint32_t, double> user_column_widths_;      // unzoomed
  std::unordered_map<std::uint32_t, double> measured_column_widths_;  // zoomed
  std::unordered_map<std::uint32_t, double> row_heights_;             // unzoomed
  Rect viewport_;
  double zoom_ = 1.0;
  double scroll_x_ = 0.0;
  double scroll_y_ = 0.0;
  GridTextMetrics text_metrics_;
  std::uint32_t used_columns_ = 48;
  std::uint32_t used_rows_ = 200;
  bool layout_dirty_ = true;
  bool needs_redraw_ = false;
};

// (first, count, window) -> at most `window` indices around `selected`.
std::vector<std::uint32_t> visible_window(std::uint32_t selected, std::uint32_t count,
                                          std::uint32_t window);

}  // namespace quillo
