/*
 * Tests SheetGrid's sparse storage, in which only placed cells are kept, in row-major order. Cells
 * can be added one at a time with place, which accepts only slots that move forward. They can also
 * be given all at once to the constructor, which sorts and filters them.
 */
#include "interchange/records/sheet_grid.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

GridCell text_cell(std::string text) {
  return GridCell{std::move(text), std::nullopt, 0, 0};
}

TEST(SheetGrid, FarCellCostsOneRecord) {
  SheetGrid s("Far", 1048576, 16384);
  // This is the very last slot of a 1048576 by 16384 grid. area is the product of the two bounds,
  // while only this one cell is stored.
  ASSERT_TRUE(s.place(1048575, 16383, text_cell("x")));
  EXPECT_EQ(s.area(), 1048576ull * 16384ull);
  EXPECT_EQ(s.cell_count(), 1u);
  EXPECT_EQ(s.at(1048575, 16383)->text, "x");
  EXPECT_EQ(s.at(0, 0), nullptr);
  // Row 1048576 is one past the last row, so lookup returns null instead of reading outside the
  // grid.
  EXPECT_EQ(s.at(1048576, 0), nullptr);
}

TEST(SheetGrid, PlaceKeepsRowMajorOrderAndBounds) {
  SheetGrid s("S", 2, 3);
  EXPECT_TRUE(s.place(0, 1, text_cell("a")));
  // place accepts a slot only if it lies strictly after the last placed one in row-major order and
  // inside both bounds.
  EXPECT_FALSE(s.place(0, 1, text_cell("dup")));   // same slot again
  EXPECT_FALSE(s.place(0, 0, text_cell("back")));  // earlier slot
  EXPECT_FALSE(s.place(0, 3, text_cell("wide")));  // outside the row
  EXPECT_FALSE(s.place(2, 0, text_cell("deep")));  // outside the grid
  EXPECT_TRUE(s.place(1, 0, text_cell("b")));
  ASSERT_EQ(s.cell_count(), 2u);
  EXPECT_EQ(s.at(0, 1)->text, "a");
  EXPECT_EQ(s.at(1, 0)->text, "b");
}

TEST(SheetGrid, CellsGivenAtOnceAreSortedOutsideDroppedAndLastDuplicateKept) {
  const SheetGrid s("S", 3, 3,
                    {PlacedCell{2, 0, text_cell("c")}, PlacedCell{0, 2, text_cell("a")},
                     PlacedCell{3, 0, text_cell("outside")}, PlacedCell{2, 0, text_cell("c2")},
                     PlacedCell{1, 1, text_cell("b")}});
  // Of the five cells, (3, 0) lies past the third row and the second (2, 0) replaces the first.
  // That leaves three cells, sorted as a, b, c2.
  ASSERT_EQ(s.cell_count(), 3u);
  EXPECT_EQ(s.cells()[0], (PlacedCell{0, 2, text_cell("a")}));
  EXPECT_EQ(s.cells()[1], (PlacedCell{1, 1, text_cell("b")}));
  EXPECT_EQ(s.cells()[2], (PlacedCell{2, 0, text_cell("c2")}));
}

}  // namespace
}  // namespace quillo
