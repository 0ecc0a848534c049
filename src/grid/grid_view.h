#pragma once
// The grid's view state between frames and its geometry: sizes, edges, visible ranges, hit
// testing, scrolling, zoom, scrollbars, the fill handle, the projected cells of the active
// sheet and the selection. The grid never writes the workbook; edits leave as GridEdit
// entries and fill drags as a FillRequest.
//
// Coordinates are logical window pixels with y downwards. Column and row indices never leave
// the workbook grid: the used extent grows at most to 16,384 columns and 1,048,576 rows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grid/axis_offsets.h"
#include "grid/grid_types.h"
#include "model/cell_address.h"
#include "model/cell_map.h"
#include "model/cell_value.h"
#include "model/number_format.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/text_edit.h"

namespace quillo {

using Rect = zarn::ui::Rect;

// The in-cell editor: its own text, the toolkit's caret state and the edited cell.
struct GridEditor {
  std::string text;
  zarn::ui::text_edit::EditCore core;
  CellCoord cell;
};

struct ResizeDrag {
  static constexpr std::uint32_t kColumn = 0, kRow = 1, kNone = 2;
  std::uint32_t axis = kNone;
  std::uint32_t index = 0;
  double press = 0.0;
  double size_at_press = 0.0;
};

struct ScrollbarDrag {
  static constexpr std::uint8_t kHorizontal = 0, kVertical = 1, kNone = 2;
  double press = 0.0;
  double scroll_at_press = 0.0;
  std::uint8_t axis = kNone;
};

struct FillDrag {
  std::uint32_t active = 0;
  CellBounds source;
  std::uint32_t end_col = 0;
  std::uint32_t end_row = 0;
};

// Default size of a column at zoom 1.
inline constexpr double kDefaultColumnWidth = 108.0;
// Width of the scrollbar bands at the right and bottom of the grid.
inline constexpr double kScrollbarBand = 16.0;

struct GridView {
  GridView();

  std::uint64_t point_ref_active = 0;
  std::uint64_t point_ref_start = 0;
  AxisOffsets column_offsets;
  AxisOffsets row_offsets;
  std::vector<grid::CellRange> extra_ranges;
  std::optional<GridEditor> editor;
  ResizeDrag resize_drag;
  ScrollbarDrag scrollbar_drag;
  std::unordered_map<std::uint32_t, double> user_column_widths;      // unzoomed
  std::unordered_map<std::uint32_t, double> measured_column_widths;  // zoomed
  std::unordered_map<std::uint32_t, double> row_heights;             // unzoomed
  CellMap<CellValue> values;
  CellMap<std::string> raw_inputs;
  FormatMap formats;
  Rect viewport;
  double zoom = 1.0;
  double scroll_x = 0.0;
  double scroll_y = 0.0;
  std::uint32_t anchor_col = 0;
  std::uint32_t anchor_row = 0;
  std::uint32_t active_col = 0;
  std::uint32_t active_row = 0;
  double pointer_x = 0.0;
  double pointer_y = 0.0;
  CellCoord point_ref_cell;
  GridTextMetrics text_metrics;
  FillDrag fill_drag;
  std::optional<FillRequest> fill_request;
  std::uint32_t used_columns = 48;
  std::uint32_t used_rows = 200;
  bool selecting = false;
  bool point_drag = false;
  bool formula_view = false;
  bool layout_dirty = true;
  bool needs_redraw = true;

  // Metrics.
  void set_text_metrics(const GridTextMetrics& metrics);

  // Sizes and edges.
  double column_width(std::uint32_t col) const;
  double row_height(std::uint32_t row) const;
  double default_column_width() const;
  double default_row_height() const;
  double column_offset(std::uint64_t index) const { return column_offsets.offset(index); }
  double row_offset(std::uint64_t index) const { return row_offsets.offset(index); }
  double total_width() const { return column_offsets.total(); }
  double total_height() const { return row_offsets.total(); }
  double row_header_width() const;
  double column_header_height() const;
  double row_header_rect() const;     // x where the cell area begins
  double column_header_rect() const;  // y where the cell area begins
  Rect cells_viewport() const;
  bool viewport_is_usable() const;
  Rect cell_rect(std::uint32_t col, std::uint32_t row) const;
  void relayout_grid();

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

  // Scrolling and zoom.
  double max_scroll_x() const;
  double max_scroll_y() const;
  void clamp_scroll();
  void scroll_by(double dx, double dy);
  void scroll_active_into_view();
  void set_zoom(double zoom);

  // Scrollbars and the fill handle.
  Rect vertical_scrollbar_rect() const;
  Rect horizontal_scrollbar_rect() const;
  Rect scrollbar_geometry(bool vertical) const;  // the thumb
  std::optional<Rect> fill_handle_rect() const;

  // Cells of the active sheet.
  void set_sheet_data(CellMap<std::string> raw, FormatMap fmts, CellMap<CellValue> vals);
  std::string cell_raw_input(std::uint32_t col, std::uint32_t row) const;
  CellValue cell_display_value(std::uint32_t col, std::uint32_t row) const;
  NumberFormat cell_format_bytes(std::uint32_t col, std::uint32_t row) const;

  // Selection.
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
  std::vector<CellCoord> selected_input_cells() const;
  std::string selection_text() const;
  void move_active_cell(std::int32_t dc, std::int32_t dr, bool extend);
  void select_cell(std::uint32_t col, std::uint32_t row);
  void select_cell_range(std::uint32_t ac, std::uint32_t ar, std::uint32_t bc, std::uint32_t br);
  void add_selection_range(std::uint32_t ac, std::uint32_t ar, std::uint32_t bc, std::uint32_t br);
  void select_used_range();

  // Grows the used extent to at least the given counts (capped at the grid); true if it grew.
  bool grow_extent(std::uint64_t columns, std::uint64_t rows);
  // Grows the extent so that (col, row) and a margin past it are laid out.
  bool grow_extent_to_cell(std::uint32_t col, std::uint32_t row);

  // The most cells that one cell-writing action may carry.
  static constexpr std::uint64_t kDefaultSelectedCellLimit = 16384;
};

GridView init_grid();

// (first, count, window) -> at most `window` indices around `selected`.
std::vector<std::uint32_t> visible_window(std::uint32_t selected, std::uint32_t count,
                                          std::uint32_t window);

}  // namespace quillo
