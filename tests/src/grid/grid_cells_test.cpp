#include <gtest/gtest.h>

#include <memory>

#include "grid/grid_view.h"

namespace quillo {
namespace {

std::shared_ptr<CellMapStore> one_cell_store(CellCoord cell, double value) {
  CellMap<std::string> raw;
  raw[cell] = std::to_string(static_cast<int>(value));
  CellMap<CellValue> values;
  values[cell] = CellValue::number(value);
  return std::make_shared<CellMapStore>(std::move(raw), FormatMap{}, std::move(values));
}

// A store shown by the grid is read in place: its keeper's later changes show without a copy.
TEST(GridCells, AShownStoreIsReadWhereItIsKept) {
  auto store = one_cell_store({0, 0}, 1);
  GridView grid = init_grid();
  grid.show_sheet(store);
  EXPECT_EQ(&grid.cells().store(), store.get());
  const GridCellPatch patch{{2, 30}, "7", std::nullopt, CellValue::number(7)};
  store->put({2, 30}, GridCellPatches({&patch, 1}));
  grid.cells_changed(std::vector<CellCoord>{{2, 30}});
  EXPECT_EQ(grid.cells().cell_display_value(2, 30), CellValue::number(7));
  // The extent reaches the changed cell.
  EXPECT_GE(grid.geometry().used_rows(), 31u);
  EXPECT_GE(grid.geometry().used_columns(), 3u);
}

// Patching never writes into cells the grid does not own alone: a shared store, or the cells
// of a copy of the grid.
TEST(GridCells, PatchesNeverReachCellsSharedWithOthers) {
  auto store = one_cell_store({0, 0}, 1);
  GridView grid = init_grid();
  grid.show_sheet(store);
  const GridCellPatch patch{{0, 0}, "2", std::nullopt, CellValue::number(2)};
  grid.patch_sheet_data(std::vector<GridCellPatch>{patch});
  EXPECT_EQ(grid.cells().cell_display_value(0, 0), CellValue::number(2));
  EXPECT_EQ(*store->value({0, 0}), CellValue::number(1));

  const GridView copy = grid;
  const GridCellPatch again{{0, 0}, "3", std::nullopt, CellValue::number(3)};
  grid.patch_sheet_data(std::vector<GridCellPatch>{again});
  EXPECT_EQ(grid.cells().cell_display_value(0, 0), CellValue::number(3));
  EXPECT_EQ(copy.cells().cell_display_value(0, 0), CellValue::number(2));
  EXPECT_EQ(copy.cells().cell_raw_input(0, 0), "2");
}

}  // namespace
}  // namespace quillo
