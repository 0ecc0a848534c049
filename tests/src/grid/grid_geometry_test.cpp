#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "grid/grid_view.h"

namespace quillo {
namespace {

// An 800 x 600 grid: the cell area runs from (56, 28) to (784, 584), 728 x 556.
GridView sized_grid(double width = 800.0, double height = 600.0) {
  GridView grid = init_grid();
  grid.viewport = {0.0, 0.0, width, height};
  return grid;
}

TEST(GridGeometry, NewGridHasTheDefaultExtentAndSizes) {
  const GridView grid = sized_grid();
  EXPECT_EQ(grid.used_columns, 48u);
  EXPECT_EQ(grid.used_rows, 200u);
  EXPECT_EQ(grid.column_offsets.count() + 1, 49u);
  EXPECT_DOUBLE_EQ(grid.total_width(), 5184.0);
  EXPECT_DOUBLE_EQ(grid.total_height(), 5200.0);
  EXPECT_DOUBLE_EQ(grid.row_header_rect(), 56.0);
  EXPECT_DOUBLE_EQ(grid.column_header_rect(), 28.0);
  EXPECT_EQ(grid.cells_viewport(), (Rect{56.0, 28.0, 784.0, 584.0}));
  EXPECT_EQ(grid.cell_rect(2, 3), (Rect{56.0 + 216.0, 28.0 + 78.0, 56.0 + 324.0, 28.0 + 104.0}));
  EXPECT_TRUE(grid.layout_dirty);
  EXPECT_TRUE(grid.needs_redraw);
}

TEST(GridGeometry, EdgesPastTheExtentContinueAtTheDefaultSize) {
  GridView grid = sized_grid();
  grid.user_column_widths[3] = 50.0;
  grid.relayout_grid();
  EXPECT_DOUBLE_EQ(grid.column_offset(4), 4 * 108.0 - 58.0);
  EXPECT_DOUBLE_EQ(grid.column_offset(50), grid.total_width() + 2 * 108.0);
  EXPECT_DOUBLE_EQ(grid.row_offset(210), 210 * 26.0);
}

TEST(GridGeometry, UserWidthsWinOverMeasuredOnesAndScaleWithZoom) {
  GridView grid = sized_grid();
  grid.user_column_widths[1] = 50.0;
  grid.measured_column_widths[1] = 300.0;
  grid.measured_column_widths[2] = 300.0;
  grid.set_zoom(2.0);
  EXPECT_DOUBLE_EQ(grid.column_width(0), 216.0);
  EXPECT_DOUBLE_EQ(grid.column_width(1), 100.0);
  EXPECT_DOUBLE_EQ(grid.column_width(2), 300.0);  // measured widths are already zoomed
  EXPECT_DOUBLE_EQ(grid.column_offset(3), 616.0);
  // A row resized to 60 on screen at zoom 2 is stored as 30 and stays 60 after relayouts.
  grid.row_heights[4] = 30.0;
  grid.relayout_grid();
  EXPECT_DOUBLE_EQ(grid.row_height(4), 60.0);
  EXPECT_DOUBLE_EQ(grid.row_offset(5) - grid.row_offset(4), 60.0);
}

TEST(GridGeometry, HitTestsAtBoundaries) {
  GridView grid = sized_grid();
  grid.scroll_x = 10.0;
  struct Case {
    double x, y;
    std::optional<CellCoord> hit;
  };
  for (const Case& c : {
           Case{56.0, 28.0, CellCoord{0, 0}},
           Case{55.9, 28.0, std::nullopt},  // row header
           Case{56.0, 27.9, std::nullopt},  // column header
           // column 1 begins at 108 - 10 past the header
           Case{56.0 + 97.9, 40.0, CellCoord{0, 0}},
           Case{56.0 + 98.0, 40.0, CellCoord{1, 0}},
           Case{200.0, 28.0 + 26.0, CellCoord{1, 1}},
           Case{784.0, 100.0, std::nullopt},  // right edge of the cell area
           Case{100.0, 584.0, std::nullopt},  // bottom edge
           Case{783.9, 583.9, CellCoord{6, 21}},
       }) {
    EXPECT_EQ(grid.hit_test_cell(c.x, c.y), c.hit) << c.x << "," << c.y;
  }
  // Past the last used column the area is drawn but hits nothing.
  GridView wide = sized_grid(6000.0, 600.0);
  EXPECT_EQ(wide.hit_test_cell(56.0 + 5183.0, 40.0), (CellCoord{47, 0}));
  EXPECT_EQ(wide.hit_test_cell(56.0 + 5184.0, 40.0), std::nullopt);
}

TEST(GridGeometry, VisibleRangesUseHalfOpenEdges) {
  // A cell area exactly seven default columns wide.
  GridView grid = sized_grid(56.0 + 7 * 108.0 + 16.0, 600.0);
  EXPECT_EQ(grid.first_visible_column(), 0u);
  EXPECT_EQ(grid.last_visible_column(), 7u);  // column 7 starts exactly at the right edge
  grid.scroll_x = 108.0;
  EXPECT_EQ(grid.visible_column_range(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  grid.scroll_x = 108.5;
  EXPECT_EQ(grid.first_visible_column(), 1u);
  EXPECT_EQ(grid.last_visible_column(), 9u);
  // Scrolled past the extent nothing is visible.
  grid.scroll_y = 1e7;
  EXPECT_TRUE(grid.visible_row_range().empty());
}

TEST(GridGeometry, FarEdgeOfTheGrid) {
  GridView grid = sized_grid();
  grid.select_cell(16383, 1048575);
  EXPECT_EQ(grid.used_columns, 16384u);
  EXPECT_EQ(grid.used_rows, 1048576u);
  EXPECT_DOUBLE_EQ(grid.row_offset(1048575), 1048575.0 * 26.0);
  EXPECT_DOUBLE_EQ(grid.scroll_y, grid.max_scroll_y());
  EXPECT_DOUBLE_EQ(grid.scroll_x, grid.max_scroll_x());
  EXPECT_EQ(grid.last_visible_row(), 1048576u);
  EXPECT_EQ(grid.last_visible_column(), 16384u);
  EXPECT_EQ(grid.visible_row_range().back(), 1048575u);
  EXPECT_EQ(grid.hit_test_cell(783.0, 583.0), (CellCoord{16383, 1048575}));
  // Coordinates past the grid are held at its last column and row.
  grid.select_cell_range(0, 0, 40000, 5000000);
  EXPECT_EQ(grid.active_col, 16383u);
  EXPECT_EQ(grid.active_row, 1048575u);
  EXPECT_EQ(grid.used_rows, 1048576u);
  grid.move_active_cell(5, 5, false);
  EXPECT_EQ(grid.active_col, 16383u);
  EXPECT_EQ(grid.active_row, 1048575u);
}

TEST(GridGeometry, ScrollClampingAndScrollingIntoView) {
  GridView grid = sized_grid();
  EXPECT_DOUBLE_EQ(grid.max_scroll_x(), 5184.0 - 728.0);
  EXPECT_DOUBLE_EQ(grid.max_scroll_y(), 5200.0 - 556.0);
  grid.needs_redraw = false;
  grid.scroll_by(-50.0, 1e9);
  EXPECT_DOUBLE_EQ(grid.scroll_x, 0.0);
  EXPECT_DOUBLE_EQ(grid.scroll_y, 4644.0);
  EXPECT_TRUE(grid.needs_redraw);

  grid.active_col = 10;
  grid.active_row = 3;
  grid.scroll_active_into_view();
  EXPECT_DOUBLE_EQ(grid.scroll_x, 11 * 108.0 - 728.0);  // right edge aligned
  EXPECT_DOUBLE_EQ(grid.scroll_y, 3 * 26.0);            // top edge aligned

  // A viewport too small for its headers leaves the scroll alone.
  GridView tiny = sized_grid(50.0, 20.0);
  EXPECT_FALSE(tiny.viewport_is_usable());
  tiny.scroll_by(-30.0, 1e9);
  EXPECT_DOUBLE_EQ(tiny.scroll_x, -30.0);
  EXPECT_DOUBLE_EQ(tiny.scroll_y, 1e9);
}

TEST(GridGeometry, ZoomIsClampedAndOnlyChangesWhenDifferent) {
  struct Case {
    double from, requested, result;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {Case{1.0, 0.3, 0.5}, Case{1.0, 10.0, 4.0}, Case{2.0, nan, 1.0},
                        Case{2.0, inf, 1.0}, Case{2.0, -inf, 1.0}, Case{1.0, 1.5, 1.5}}) {
    GridView grid = sized_grid();
    grid.set_zoom(c.from);
    grid.set_zoom(c.requested);
    EXPECT_DOUBLE_EQ(grid.zoom, c.result) << c.requested;
    EXPECT_DOUBLE_EQ(grid.total_width(), 48 * 108.0 * c.result);
  }
  GridView grid = sized_grid();
  grid.layout_dirty = false;
  grid.set_zoom(1.0);
  EXPECT_FALSE(grid.layout_dirty);
  // Zooming out shrinks the content; the scroll is pulled back under the new limit.
  grid.scroll_x = grid.max_scroll_x();
  grid.set_zoom(0.5);
  EXPECT_TRUE(grid.layout_dirty);
  EXPECT_DOUBLE_EQ(grid.scroll_x, 2592.0 - 728.0);
}

TEST(GridGeometry, TextMetricsInstallOnlyWhenChanged) {
  GridView grid = sized_grid();
  grid.layout_dirty = false;
  grid.needs_redraw = false;
  grid.set_text_metrics(GridTextMetrics{});
  EXPECT_FALSE(grid.layout_dirty);
  GridTextMetrics larger;
  larger.cell_line_height = 30.0;
  grid.scroll_y = 1e9;
  grid.set_text_metrics(larger);
  EXPECT_TRUE(grid.layout_dirty);
  EXPECT_TRUE(grid.needs_redraw);
  EXPECT_DOUBLE_EQ(grid.row_height(0), 38.0);
  EXPECT_DOUBLE_EQ(grid.total_height(), 200 * 38.0);
  EXPECT_DOUBLE_EQ(grid.scroll_y, grid.max_scroll_y());
}

TEST(GridGeometry, ScrollbarThumbs) {
  GridView grid = sized_grid();
  // Vertical track: x 784..800, y 28..584 (556 long); content 5200, visible 556.
  EXPECT_EQ(grid.vertical_scrollbar_rect(), (Rect{784.0, 28.0, 800.0, 584.0}));
  EXPECT_EQ(grid.horizontal_scrollbar_rect(), (Rect{56.0, 584.0, 784.0, 600.0}));
  const double thumb = 556.0 * 556.0 / 5200.0;
  EXPECT_EQ(grid.scrollbar_geometry(true), (Rect{786.0, 28.0, 798.0, 28.0 + thumb}));
  grid.scroll_y = grid.max_scroll_y();
  const Rect at_end = grid.scrollbar_geometry(true);
  EXPECT_DOUBLE_EQ(at_end.y1, 584.0);
  // A very long sheet keeps the thumb at its minimum length.
  grid.select_cell(0, 1048575);
  EXPECT_DOUBLE_EQ(grid.scrollbar_geometry(true).height(), 28.0);

  // Content that fits: both thumbs fill their tracks and nothing scrolls.
  GridView wide = sized_grid(6000.0, 6000.0);
  EXPECT_DOUBLE_EQ(wide.max_scroll_x(), 0.0);
  EXPECT_EQ(wide.scrollbar_geometry(false), (Rect{56.0, 5984.0 + 2.0, 5984.0, 6000.0 - 2.0}));
  EXPECT_DOUBLE_EQ(wide.scrollbar_geometry(true).height(), 5984.0 - 28.0);
}

TEST(GridGeometry, FillHandleSitsOnTheSelectionCorner) {
  GridView grid = sized_grid();
  grid.select_cell_range(2, 3, 0, 1);
  // Corner of C4: x 56 + 324, y 28 + 104.
  EXPECT_EQ(grid.fill_handle_rect(), (Rect{376.0, 128.0, 384.0, 136.0}));
  grid.add_selection_range(5, 5, 5, 5);
  EXPECT_EQ(grid.fill_handle_rect(), std::nullopt);
  grid.select_cell(0, 0);
  grid.editor = GridEditor{};
  EXPECT_EQ(grid.fill_handle_rect(), std::nullopt);
  grid.editor.reset();

  // Column G ends at 56 + 756 = 812, 28 past the cell area's right edge (784): hidden;
  // scrolled by 21 its corner sits 7 outside: shown.
  grid.select_cell(6, 0);
  grid.scroll_x = 0.0;
  EXPECT_EQ(grid.fill_handle_rect(), std::nullopt);
  grid.scroll_x = 21.0;
  EXPECT_NE(grid.fill_handle_rect(), std::nullopt);
  grid.scroll_x = 20.0;  // 8 outside: the edge still counts
  EXPECT_NE(grid.fill_handle_rect(), std::nullopt);
  grid.scroll_x = 19.5;
  EXPECT_EQ(grid.fill_handle_rect(), std::nullopt);
}

TEST(GridGeometry, VisibleWindowCentresOnTheSelection) {
  struct Case {
    std::uint32_t selected, count, window, first, size;
  };
  for (const Case& c : {Case{10, 3, 8, 0, 3}, Case{50, 200, 24, 38, 24}, Case{0, 200, 24, 0, 24},
                        Case{199, 200, 24, 176, 24}, Case{5, 0, 24, 0, 0},
                        Case{4294967295u, 1048576, 24, 1048552, 24}}) {
    const auto window = visible_window(c.selected, c.count, c.window);
    ASSERT_EQ(window.size(), c.size) << c.selected << " of " << c.count;
    if (c.size > 0) {
      EXPECT_EQ(window.front(), c.first);
      EXPECT_EQ(window.back(), c.first + c.size - 1);
    }
  }
}

TEST(GridGeometry, RowBoundsSpanTheGridArea) {
  GridView grid = sized_grid();
  grid.scroll_y = 13.0;
  const std::vector<std::uint32_t> rows{0, 2};
  const auto bounds = grid.cell_rects_fold(rows);
  ASSERT_EQ(bounds.size(), 2u);
  EXPECT_EQ(bounds[1].first, 2u);
  EXPECT_EQ(bounds[1].second, (Rect{0.0, 28.0 + 52.0 - 13.0, 800.0, 28.0 + 78.0 - 13.0}));
}

}  // namespace
}  // namespace quillo
