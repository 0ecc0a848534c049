/*
 * Checks the selection model of a GridView: how one or more ranges name themselves, list and count
 * their cells, and grow the used extent. It also checks how selecting, adding ranges, selecting
 * the used range and moving the active cell treat the extra ranges and the editor. Each test
 * builds its own 800 x 600 grid, so no state passes between tests. Cell arguments are given column
 * first, then row.
 */
#include <gtest/gtest.h>

#include "grid/grid_view.h"

namespace quillo {
namespace {

// A fresh grid with a fixed 800 x 600 viewport, so every test starts from the same geometry.
GridView sized_grid() {
  GridView grid = init_grid();
  grid.geometry().set_viewport({0.0, 0.0, 800.0, 600.0});
  return grid;
}

// Raw inputs holding "x" at each given cell; a cell listed twice is stored once.
CellMap<std::string> inputs_at(std::initializer_list<CellCoord> cells) {
  CellMap<std::string> raw;
  for (CellCoord cell : cells) raw[cell] = "x";
  return raw;
}

TEST(GridSelection, SelectionTextNamesCellRangeOrCount) {
  GridView grid = sized_grid();
  grid.select_cell(1, 2);
  EXPECT_EQ(grid.selection().selection_text(), "B3");
  // Corners may come in any order: (2, 3) and (0, 0) are named A1:C4, top-left first.
  grid.select_cell_range(2, 3, 0, 0);
  EXPECT_EQ(grid.selection().selection_text(), "A1:C4");
  // A1:B2 and B2:C3 overlap in B2: 7 distinct cells.
  grid.select_cell_range(0, 0, 1, 1);
  grid.add_selection_range(1, 1, 2, 2);
  // Several ranges are named by their count of distinct cells: 4 + 4 - 1 shared (B2) = 7, while
  // the bounds span both.
  EXPECT_EQ(grid.selection().selection_text(), "7 cells");
  EXPECT_EQ(grid.selection().selection_bounds(), (CellBounds{0, 0, 2, 2}));
}

TEST(GridSelection, SelectedCellsWalkRowsThenColumnsKeepingFirstOccurrences) {
  GridView grid = sized_grid();
  // Cells are walked row by row: row 0's columns first, then row 1's.
  grid.select_cell_range(1, 1, 0, 0);
  EXPECT_EQ(grid.selection().selected_cells(),
            (std::vector<CellCoord>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  grid.add_selection_range(2, 1, 1, 1);
  // Ranges are kept with their corners as given, not normalised.
  EXPECT_EQ(grid.selection().grid_selection_ranges(),
            (std::vector<grid::CellRange>{{1, 1, 0, 0}, {2, 1, 1, 1}}));
  // The added B2:C2 contributes only (2, 1); its (1, 1) is already listed.
  EXPECT_EQ(grid.selection().selected_cells(),
            (std::vector<CellCoord>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(grid.selection().selected_cell_count(), 5u);

  // Among stored cells the order is the same; unselected cells are left out.
  const std::vector<CellCoord> stored{{2, 1}, {5, 5}, {1, 1}, {1, 0}};
  EXPECT_EQ(grid.selection().selected_cells_among(stored),
            (std::vector<CellCoord>{{1, 0}, {1, 1}, {2, 1}}));
}

TEST(GridSelection, HugeSelectionsAreCountedWithoutBeingListed) {
  GridView grid = sized_grid();
  // Inputs in the last column and the last row, so the full-sheet range below covers both.
  grid.set_sheet_data(inputs_at({{3, 1048575}, {16383, 7}}), {}, {});
  grid.select_cell_range(0, 0, 16383, 1048575);
  EXPECT_EQ(grid.selection().selected_cell_count(), 16384ull * 1048576ull);
  // A list of 2^34 cells is not built, so nullopt is returned while the count is still given.
  EXPECT_EQ(grid.selection().selected_cells(), std::nullopt);
  // Stored inputs inside the selection are still listed, in row order: row 7 before row 1048575.
  EXPECT_EQ(grid.selected_input_cells(), (std::vector<CellCoord>{{16383, 7}, {3, 1048575}}));
  grid.add_selection_range(0, 0, 0, 1048575);  // a column inside the first range
  // The column lies inside the first range, so the count stays 16384 * 1048576 = 17179869184
  // instead of adding the column again.
  EXPECT_EQ(grid.selection().selection_text(), "17179869184 cells");
  // At the limit the list is given.
  grid.select_cell_range(0, 0, 127, 127);
  ASSERT_TRUE(grid.selection().selected_cells().has_value());
  EXPECT_EQ(grid.selection().selected_cells()->size(), 16384u);
  grid.select_cell_range(0, 0, 127, 128);
  EXPECT_EQ(grid.selection().selected_cells(), std::nullopt);
}

TEST(GridSelection, SelectingGrowsTheExtentWhichNeverShrinks) {
  GridView grid = sized_grid();
  grid.select_cell(100, 3);
  const GridGeometry& geometry = grid.geometry();
  // Column 100 grows the extent to 104 columns; the rows show 200 though row 3 is far below that.
  EXPECT_EQ(geometry.used_columns(), 104u);
  EXPECT_EQ(geometry.used_rows(), 200u);
  EXPECT_EQ(geometry.column_offsets().count(), 104u);
  grid.select_cell_range(0, 0, 2, 500);
  // Row 500 grows the rows to 508, eight past it.
  EXPECT_EQ(geometry.used_rows(), 508u);
  grid.set_sheet_data(inputs_at({{200, 1000}}), {}, {});
  EXPECT_EQ(geometry.used_columns(), 204u);
  EXPECT_EQ(geometry.used_rows(), 1008u);
  // Replacing the data with a smaller sheet keeps the extent, though the old input at (200, 1000)
  // is gone.
  grid.set_sheet_data(inputs_at({{0, 0}}), {}, {});
  EXPECT_EQ(geometry.used_columns(), 204u);
  EXPECT_EQ(geometry.used_rows(), 1008u);
  EXPECT_EQ(grid.cells().cell_raw_input(200, 1000), "");
  EXPECT_EQ(grid.cells().cell_raw_input(0, 0), "x");
}

TEST(GridSelection, CellLookupsDefaultWhenNothingIsStored) {
  GridView grid = sized_grid();
  CellMap<CellValue> values;
  values[{1, 1}] = CellValue::number(3.0);
  FormatMap formats;
  formats[{1, 1}] = NumberFormat{FormatKind::Percent};
  // The layout is made clean first, so the dirty flag checked below must come from set_sheet_data.
  grid.geometry().set_measured_column_widths({});  // a fitted layout
  grid.clear_redraw();
  grid.set_sheet_data(inputs_at({{1, 1}}), std::move(formats), std::move(values));
  EXPECT_TRUE(grid.geometry().layout_dirty());
  EXPECT_TRUE(grid.needs_redraw());
  const GridCells& cells = grid.cells();
  EXPECT_EQ(cells.cell_display_value(1, 1), CellValue::number(3.0));
  EXPECT_EQ(cells.cell_format_bytes(1, 1).kind, FormatKind::Percent);
  // A cell with nothing stored reads as an empty CellValue in General format.
  EXPECT_EQ(cells.cell_display_value(0, 1), CellValue());
  EXPECT_EQ(cells.cell_format_bytes(0, 1).kind, FormatKind::General);
}

TEST(GridSelection, SelectUsedRangeSpansTheInputsWithTheActiveCellTopLeft) {
  GridView grid = sized_grid();
  grid.select_used_range();
  EXPECT_EQ(grid.selection().selection_text(), "A1");
  grid.set_sheet_data(inputs_at({{1, 1}, {3, 4}}), {}, {});
  grid.add_selection_range(7, 7, 7, 7);
  grid.open_editor("");
  // Takes the bounds of the inputs B2 and D5, drops the extra range and closes the open editor.
  grid.select_used_range();
  EXPECT_TRUE(grid.selection().extra_ranges().empty());
  EXPECT_EQ(grid.editor(), nullptr);
  EXPECT_EQ(grid.selection().selection_text(), "B2:D5");
  // The active cell takes the top-left corner of the used range, the anchor the bottom-right.
  EXPECT_EQ(grid.selection().active(), (CellCoord{1, 1}));
  EXPECT_EQ(grid.selection().anchor(), (CellCoord{3, 4}));
}

TEST(GridSelection, MovingTheActiveCellStaysInTheExtent) {
  struct Case {
    std::int32_t dc, dr;
    bool extend;
    CellCoord active, anchor;
  };
  // Deltas are column, row. Moves stop at column 0 and row 0 and at the extent's last column and
  // row, here (47, 199); INT32_MIN and INT32_MAX stop there too. With extend set, the anchor stays
  // at (2, 3).
  for (const Case& c : {
           Case{1, 0, false, {3, 3}, {3, 3}},
           Case{-10, -1, false, {0, 2}, {0, 2}},
           Case{0, 12, true, {2, 15}, {2, 3}},
           Case{100, 1000, false, {47, 199}, {47, 199}},
           Case{INT32_MIN, INT32_MAX, true, {0, 199}, {2, 3}},
       }) {
    GridView grid = sized_grid();
    grid.select_cell(2, 3);
    grid.add_selection_range(9, 9, 9, 9);
    grid.select_cell(2, 3);
    // Reselecting cleared the (9, 9) range; this extra range is the one the move must discard.
    grid.add_selection_range(2, 3, 2, 3);
    grid.move_active_cell(c.dc, c.dr, c.extend);
    EXPECT_TRUE(grid.selection().extra_ranges().empty());
    EXPECT_EQ(grid.selection().active(), c.active) << c.dc << "," << c.dr;
    EXPECT_EQ(grid.selection().anchor(), c.anchor) << c.dc << "," << c.dr;
  }
}

TEST(GridSelection, SelectingDiscardsTheEditorAndAddingKeepsEarlierRanges) {
  GridView grid = sized_grid();
  grid.open_editor("=1");
  grid.clear_redraw();
  grid.select_cell_range(0, 0, 1, 1);
  EXPECT_EQ(grid.editor(), nullptr);
  EXPECT_TRUE(grid.needs_redraw());
  grid.add_selection_range(4, 4, 3, 3);
  grid.add_selection_range(6, 6, 6, 6);
  // Added ranges keep their order after the first selected range.
  EXPECT_EQ(grid.selection().grid_selection_ranges(),
            (std::vector<grid::CellRange>{{0, 0, 1, 1}, {4, 4, 3, 3}, {6, 6, 6, 6}}));
  grid.select_cell(5, 5);
  // select_cell replaces every range with one single-cell range.
  EXPECT_EQ(grid.selection().grid_selection_ranges(), (std::vector<grid::CellRange>{{5, 5, 5, 5}}));
}

}  // namespace
}  // namespace quillo
