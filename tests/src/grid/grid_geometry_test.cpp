/*
 * Checks GridGeometry's layout arithmetic on an 800 x 600 viewport: default extent and sizes,
 * edges past the extent, user against measured widths under zoom, half-open hit tests and visible
 * ranges, scroll and zoom clamping, scrollbar thumbs and the fill handle. Each case builds its
 * geometry through sized_geometry or sized_grid, which only set the viewport. Every expected
 * number therefore derives from 108 x 26 default cells, a 56-wide row header, a 28-tall column
 * header and 16-wide scrollbar strips. Tests needing selection, editor or redraw state go through
 * a GridView, whose geometry() is the object the assertions read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "grid/grid_view.h"

namespace quillo {
namespace {

// An 800 x 600 grid: the cell area runs from (56, 28) to (784, 584), 728 x 556.
GridGeometry sized_geometry(double width = 800.0, double height = 600.0) {
  GridGeometry geometry;
  geometry.set_viewport({0.0, 0.0, width, height});
  return geometry;
}

// Same viewport as sized_geometry, but on a whole GridView, so selection, editor and redraw flags
// can be exercised alongside the layout.
GridView sized_grid(double width = 800.0, double height = 600.0) {
  GridView grid = init_grid();
  grid.geometry().set_viewport({0.0, 0.0, width, height});
  return grid;
}

TEST(GridGeometry, NewGridHasTheDefaultExtentAndSizes) {
  const GridView grid = sized_grid();
  const GridGeometry& geometry = grid.geometry();
  EXPECT_EQ(geometry.used_columns(), 48u);
  EXPECT_EQ(geometry.used_rows(), 200u);
  // 48 columns have 49 edges; count() plus one matches that.
  EXPECT_EQ(geometry.column_offsets().count() + 1, 49u);
  // At zoom 1, 48 x 108 = 5184 and 200 x 26 = 5200.
  EXPECT_DOUBLE_EQ(geometry.total_width(), 5184.0);
  EXPECT_DOUBLE_EQ(geometry.total_height(), 5200.0);
  EXPECT_DOUBLE_EQ(geometry.row_header_rect(), 56.0);
  EXPECT_DOUBLE_EQ(geometry.column_header_rect(), 28.0);
  EXPECT_EQ(geometry.cells_viewport(), (Rect{56.0, 28.0, 784.0, 584.0}));
  // Column 2 starts at 2 x 108 = 216 and row 3 at 3 x 26 = 78, both shifted by the header sizes.
  EXPECT_EQ(geometry.cell_rect(2, 3),
            (Rect{56.0 + 216.0, 28.0 + 78.0, 56.0 + 324.0, 28.0 + 104.0}));
  // Nothing has fitted the layout yet, so a fresh grid starts dirty and wanting a redraw.
  EXPECT_TRUE(geometry.layout_dirty());
  EXPECT_TRUE(grid.needs_redraw());
}

TEST(GridGeometry, EdgesPastTheExtentContinueAtTheDefaultSize) {
  GridGeometry geometry = sized_geometry();
  geometry.set_user_column_width(3, 50.0);
  // Columns 0..2 keep 108 and column 3 is 50, so edge 4 is 324 + 50 = 374, 58 short of the
  // default.
  EXPECT_DOUBLE_EQ(geometry.column_offset(4), 4 * 108.0 - 58.0);
  // Edge 50 lies two columns beyond the 48-column extent, so two default widths are added to a
  // total that already includes the narrowed column.
  EXPECT_DOUBLE_EQ(geometry.column_offset(50), geometry.total_width() + 2 * 108.0);
  // Row 210 is past the 200-row extent and no row was changed, so its offset is plain 210 x 26.
  EXPECT_DOUBLE_EQ(geometry.row_offset(210), 210 * 26.0);
}

TEST(GridGeometry, UserWidthsWinOverMeasuredOnesAndScaleWithZoom) {
  GridGeometry geometry = sized_geometry();
  geometry.set_user_column_width(1, 50.0);
  geometry.set_measured_column_widths({{1, 300.0}, {2, 300.0}});
  geometry.set_zoom(2.0);
  // At zoom 2 column 0 is 2 x 108; column 1's user 50 becomes 100 and beats its measured 300;
  // column 2 has only a measured width, used as given.
  EXPECT_DOUBLE_EQ(geometry.column_width(0), 216.0);
  EXPECT_DOUBLE_EQ(geometry.column_width(1), 100.0);
  EXPECT_DOUBLE_EQ(geometry.column_width(2), 300.0);  // measured widths are already zoomed
  // 216 + 100 + 300 = 616.
  EXPECT_DOUBLE_EQ(geometry.column_offset(3), 616.0);
  // A row resized to 60 on screen at zoom 2 is stored as 30 and stays 60 after relayouts.
  geometry.set_row_height(4, 30.0);
  // set_row_height stores the unzoomed 30; reading back multiplies by the zoom.
  EXPECT_DOUBLE_EQ(geometry.row_height(4), 60.0);
  EXPECT_DOUBLE_EQ(geometry.row_offset(5) - geometry.row_offset(4), 60.0);
}

TEST(GridGeometry, HitTestsAtBoundaries) {
  GridGeometry geometry = sized_geometry();
  // Scrolled 10 right, so a screen x maps to content x as x - 56 + 10.
  geometry.set_scroll(10.0, 0.0);
  struct Case {
    double x, y;
    std::optional<CellCoord> hit;
  };
  for (const Case& c : {
           // Edges are half-open: a point on a cell's left or top edge belongs to it, while the
           // cell area's own right and bottom edges (784, 584) lie outside it.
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
    // For the last case content x 737.9 falls in column 6 (648..756) and content y 555.9 in row 21
    // (546..572).
    EXPECT_EQ(geometry.hit_test_cell(c.x, c.y), c.hit) << c.x << "," << c.y;
  }
  // Past the last used column the area is drawn but hits nothing.
  GridGeometry wide = sized_geometry(6000.0, 600.0);
  // At 6000 wide the cell area reaches 5984, past the 5184 of content; content x 5183 is still
  // column 47 and 5184 is the first point beyond it.
  EXPECT_EQ(wide.hit_test_cell(56.0 + 5183.0, 40.0), (CellCoord{47, 0}));
  EXPECT_EQ(wide.hit_test_cell(56.0 + 5184.0, 40.0), std::nullopt);
}

TEST(GridGeometry, VisibleRangesUseHalfOpenEdges) {
  // A cell area exactly seven default columns wide.
  GridGeometry geometry = sized_geometry(56.0 + 7 * 108.0 + 16.0, 600.0);
  // The cell area is 756 wide. last_visible_column is an exclusive end: at scroll 0 columns 0..6
  // show and column 7 only touches the edge.
  EXPECT_EQ(geometry.first_visible_column(), 0u);
  EXPECT_EQ(geometry.last_visible_column(), 7u);  // column 7 starts exactly at the right edge
  geometry.set_scroll(108.0, 0.0);
  // Scrolled by one column, the window 108..864 covers columns 1..7 exactly.
  EXPECT_EQ(geometry.visible_column_range(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  geometry.set_scroll(108.5, 0.0);
  EXPECT_EQ(geometry.first_visible_column(), 1u);
  // Half a pixel more and the window ends at 864.5, reaching into column 8, so the exclusive end
  // moves to 9.
  EXPECT_EQ(geometry.last_visible_column(), 9u);
  // Scrolled past the extent nothing is visible.
  geometry.set_scroll(108.5, 1e7);
  // The 1e7 scroll is kept as given, leaving the window below all 200 rows.
  EXPECT_TRUE(geometry.visible_row_range().empty());
}

TEST(GridGeometry, FarEdgeOfTheGrid) {
  GridView grid = sized_grid();
  const GridGeometry& geometry = grid.geometry();
  // Selecting the very last cell grows the extent to the whole 16384 x 1048576 grid and scrolls it
  // into view, landing on both maximum scrolls.
  grid.select_cell(16383, 1048575);
  EXPECT_EQ(geometry.used_columns(), 16384u);
  EXPECT_EQ(geometry.used_rows(), 1048576u);
  EXPECT_DOUBLE_EQ(geometry.row_offset(1048575), 1048575.0 * 26.0);
  EXPECT_DOUBLE_EQ(geometry.scroll_y(), geometry.max_scroll_y());
  EXPECT_DOUBLE_EQ(geometry.scroll_x(), geometry.max_scroll_x());
  // The exclusive ends equal the counts, so the last row and column are in view.
  EXPECT_EQ(geometry.last_visible_row(), 1048576u);
  EXPECT_EQ(geometry.last_visible_column(), 16384u);
  EXPECT_EQ(geometry.visible_row_range().back(), 1048575u);
  EXPECT_EQ(geometry.hit_test_cell(783.0, 583.0), (CellCoord{16383, 1048575}));
  // Coordinates past the grid are held at its last column and row.
  grid.select_cell_range(0, 0, 40000, 5000000);
  // The 40000 column and 5000000 row are clamped to 16383 and 1048575, and the extent does not
  // grow beyond the grid.
  EXPECT_EQ(grid.selection().active(), (CellCoord{16383, 1048575}));
  EXPECT_EQ(geometry.used_rows(), 1048576u);
  // A move from the last cell stays there instead of wrapping or overflowing.
  grid.move_active_cell(5, 5, false);
  EXPECT_EQ(grid.selection().active(), (CellCoord{16383, 1048575}));
}

TEST(GridGeometry, ScrollClampingAndScrollingIntoView) {
  GridView grid = sized_grid();
  GridGeometry& geometry = grid.geometry();
  // Maximum scroll is content size minus the 728 x 556 cell area.
  EXPECT_DOUBLE_EQ(geometry.max_scroll_x(), 5184.0 - 728.0);
  EXPECT_DOUBLE_EQ(geometry.max_scroll_y(), 5200.0 - 556.0);
  grid.clear_redraw();
  // Both parts are clamped, -50 to 0 and 1e9 to 4644, and the change raises the redraw flag
  // cleared just before.
  geometry.scroll_by(-50.0, 1e9);
  EXPECT_DOUBLE_EQ(geometry.scroll_x(), 0.0);
  EXPECT_DOUBLE_EQ(geometry.scroll_y(), 4644.0);
  EXPECT_TRUE(grid.needs_redraw());

  grid.selection().set_active({10, 3});
  // Column 10 ends at 11 x 108 = 1188, right of the view, so scroll_x becomes 1188 - 728 = 460 to
  // align its right edge; row 3 starts at 78, above a view scrolled to 4644, so its top edge is
  // aligned.
  grid.scroll_active_into_view();
  EXPECT_DOUBLE_EQ(geometry.scroll_x(), 11 * 108.0 - 728.0);  // right edge aligned
  EXPECT_DOUBLE_EQ(geometry.scroll_y(), 3 * 26.0);            // top edge aligned

  // A viewport too small for its headers leaves the scroll alone.
  GridGeometry tiny = sized_geometry(50.0, 20.0);
  // At 50 x 20 the headers alone fill more than the viewport, leaving no cell area.
  EXPECT_FALSE(tiny.viewport_is_usable());
  tiny.scroll_by(-30.0, 1e9);
  // With no usable viewport scroll_by skips clamping, so the raw sums remain.
  EXPECT_DOUBLE_EQ(tiny.scroll_x(), -30.0);
  EXPECT_DOUBLE_EQ(tiny.scroll_y(), 1e9);
}

TEST(GridGeometry, ZoomIsClampedAndOnlyChangesWhenDifferent) {
  struct Case {
    double from, requested, result;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Zoom is held in 0.5..4; a NaN or infinite request resets it to 1 rather than keeping the
  // earlier 2.
  for (const Case& c : {Case{1.0, 0.3, 0.5}, Case{1.0, 10.0, 4.0}, Case{2.0, nan, 1.0},
                        Case{2.0, inf, 1.0}, Case{2.0, -inf, 1.0}, Case{1.0, 1.5, 1.5}}) {
    GridGeometry geometry = sized_geometry();
    geometry.set_zoom(c.from);
    geometry.set_zoom(c.requested);
    EXPECT_DOUBLE_EQ(geometry.zoom(), c.result) << c.requested;
    // Content width scales linearly: 5184 times the resulting zoom.
    EXPECT_DOUBLE_EQ(geometry.total_width(), 48 * 108.0 * c.result);
  }
  GridGeometry geometry = sized_geometry();
  // An empty measurement still counts as fitting the layout and clears the dirty flag.
  geometry.set_measured_column_widths({});  // a fitted layout
  ASSERT_FALSE(geometry.layout_dirty());
  // Setting the zoom already in force leaves the fitted layout alone.
  geometry.set_zoom(1.0);
  EXPECT_FALSE(geometry.layout_dirty());
  // Zooming out shrinks the content; the scroll is pulled back under the new limit.
  geometry.set_scroll(geometry.max_scroll_x(), 0.0);
  geometry.set_zoom(0.5);
  EXPECT_TRUE(geometry.layout_dirty());
  // At 0.5 the content is 2592 wide, so the earlier 4456 scroll drops to 2592 - 728 = 1864.
  EXPECT_DOUBLE_EQ(geometry.scroll_x(), 2592.0 - 728.0);
}

TEST(GridGeometry, TextMetricsInstallOnlyWhenChanged) {
  GridView grid = sized_grid();
  GridGeometry& geometry = grid.geometry();
  geometry.set_measured_column_widths({});  // a fitted layout
  grid.clear_redraw();
  // Default metrics equal the installed ones, so neither layout nor redraw is touched.
  geometry.set_text_metrics(GridTextMetrics{});
  EXPECT_FALSE(geometry.layout_dirty());
  EXPECT_FALSE(grid.needs_redraw());
  GridTextMetrics larger;
  larger.cell_line_height = 30.0;
  geometry.set_scroll(0.0, 1e9);
  geometry.set_text_metrics(larger);
  EXPECT_TRUE(geometry.layout_dirty());
  EXPECT_TRUE(grid.needs_redraw());
  // A 30 line height gives rows of 38 and 200 x 38 of content; the scroll set to 1e9 is pulled
  // back to the new maximum.
  EXPECT_DOUBLE_EQ(geometry.row_height(0), 38.0);
  EXPECT_DOUBLE_EQ(geometry.total_height(), 200 * 38.0);
  EXPECT_DOUBLE_EQ(geometry.scroll_y(), geometry.max_scroll_y());
}

TEST(GridGeometry, ScrollbarThumbs) {
  GridGeometry geometry = sized_geometry();
  // Vertical track: x 784..800, y 28..584 (556 long); content 5200, visible 556.
  EXPECT_EQ(geometry.vertical_scrollbar_rect(), (Rect{784.0, 28.0, 800.0, 584.0}));
  EXPECT_EQ(geometry.horizontal_scrollbar_rect(), (Rect{56.0, 584.0, 784.0, 600.0}));
  // Thumb length is track x visible / content, 556 x 556 / 5200, about 59.45; it sits 2 in from
  // each side of the 16-wide track.
  const double thumb = 556.0 * 556.0 / 5200.0;
  EXPECT_EQ(geometry.scrollbar_geometry(true), (Rect{786.0, 28.0, 798.0, 28.0 + thumb}));
  geometry.set_scroll(0.0, geometry.max_scroll_y());
  const Rect at_end = geometry.scrollbar_geometry(true);
  // At maximum scroll the thumb's end meets the track's end.
  EXPECT_DOUBLE_EQ(at_end.y1, 584.0);
  // A very long sheet keeps the thumb at its minimum length.
  geometry.grow_extent_to_cell(0, 1048575);
  // 556 x 556 / 27262976 is far below 28, so the minimum length applies.
  EXPECT_DOUBLE_EQ(geometry.scrollbar_geometry(true).height(), 28.0);

  // Content that fits: both thumbs fill their tracks and nothing scrolls.
  GridGeometry wide = sized_geometry(6000.0, 6000.0);
  EXPECT_DOUBLE_EQ(wide.max_scroll_x(), 0.0);
  // Content of 5184 x 5200 fits in the 5928 x 5956 cell area: nothing scrolls, and the horizontal
  // thumb spans 56..5984, inset 2 vertically.
  EXPECT_EQ(wide.scrollbar_geometry(false), (Rect{56.0, 5984.0 + 2.0, 5984.0, 6000.0 - 2.0}));
  EXPECT_DOUBLE_EQ(wide.scrollbar_geometry(true).height(), 5984.0 - 28.0);
}

TEST(GridGeometry, FillHandleSitsOnTheSelectionCorner) {
  GridView grid = sized_grid();
  // Anchor C4 and active A2: the handle follows the range's bottom-right corner, not the active
  // cell.
  grid.select_cell_range(2, 3, 0, 1);
  // Corner of C4: x 56 + 324, y 28 + 104.
  EXPECT_EQ(grid.fill_handle_rect(), (Rect{376.0, 128.0, 384.0, 136.0}));
  grid.add_selection_range(5, 5, 5, 5);
  // A second range makes the selection multiple, and no handle is shown.
  EXPECT_EQ(grid.fill_handle_rect(), std::nullopt);
  grid.select_cell(0, 0);
  grid.open_editor("");
  // An open editor hides the handle too.
  EXPECT_EQ(grid.fill_handle_rect(), std::nullopt);
  grid.close_editor();

  // Column G ends at 56 + 756 = 812, 28 past the cell area's right edge (784): hidden;
  // scrolled by 21 its corner sits 7 outside: shown.
  grid.select_cell(6, 0);
  GridGeometry& geometry = grid.geometry();
  geometry.set_scroll(0.0, 0.0);
  EXPECT_EQ(grid.fill_handle_rect(), std::nullopt);
  geometry.set_scroll(21.0, 0.0);
  EXPECT_NE(grid.fill_handle_rect(), std::nullopt);
  geometry.set_scroll(20.0, 0.0);  // 8 outside: the edge still counts
  EXPECT_NE(grid.fill_handle_rect(), std::nullopt);
  // At 19.5 the corner sits at 792.5, 8.5 past 784, beyond the 8 allowed; at 21 it was 791 and at
  // 20 exactly 792.
  geometry.set_scroll(19.5, 0.0);
  EXPECT_EQ(grid.fill_handle_rect(), std::nullopt);
}

TEST(GridGeometry, VisibleWindowCentresOnTheSelection) {
  struct Case {
    std::uint32_t selected, count, window, first, size;
  };
  for (const Case& c : {Case{10, 3, 8, 0, 3}, Case{50, 200, 24, 38, 24}, Case{0, 200, 24, 0, 24},
                        Case{199, 200, 24, 176, 24}, Case{5, 0, 24, 0, 0},
                        Case{4294967295u, 1048576, 24, 1048552, 24}}) {
    // The window is centred on the selection (50 gives 38..61) and shifted back inside 0..count at
    // either end; it shrinks to count when count is smaller, is empty for no items, and an
    // out-of-range selection lands on the last window.
    const auto window = visible_window(c.selected, c.count, c.window);
    ASSERT_EQ(window.size(), c.size) << c.selected << " of " << c.count;
    if (c.size > 0) {
      EXPECT_EQ(window.front(), c.first);
      EXPECT_EQ(window.back(), c.first + c.size - 1);
    }
  }
}

TEST(GridGeometry, RowBoundsSpanTheGridArea) {
  GridGeometry geometry = sized_geometry();
  geometry.set_scroll(0.0, 13.0);
  const std::vector<std::uint32_t> rows{0, 2};
  // Each pair holds a row index and a rect spanning the whole 800-wide viewport, headers and
  // scrollbar included, at the row's scrolled y: row 2 covers 52..78 minus 13.
  const auto bounds = geometry.cell_rects_fold(rows);
  ASSERT_EQ(bounds.size(), 2u);
  EXPECT_EQ(bounds[1].first, 2u);
  EXPECT_EQ(bounds[1].second, (Rect{0.0, 28.0 + 52.0 - 13.0, 800.0, 28.0 + 78.0 - 13.0}));
}

}  // namespace
}  // namespace quillo
