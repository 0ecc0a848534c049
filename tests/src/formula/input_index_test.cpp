// The index built straight from a sheet's inputs must match the index of the same keys sorted,
// with every text at its cell's slot, whatever order the inputs come in.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formula/input_index.h"

namespace quillo {
namespace {

void expect_same_as_sorted(const SheetInputs& inputs) {
  std::vector<CellCoord> keys;
  for (const auto& [cell, text] : inputs) keys.push_back(cell);
  const CellIndex sorted(keys);
  SlotTexts texts;
  const CellIndex index = index_inputs(inputs, texts);
  ASSERT_EQ(index.size(), sorted.size());
  ASSERT_EQ(texts.size(), inputs.size());
  for (std::size_t slot = 0; slot < index.size(); ++slot) {
    const CellCoord key = index.key(slot);
    ASSERT_EQ(key, sorted.key(slot)) << slot;
    EXPECT_EQ(texts[slot], inputs.at(key)) << slot;
    EXPECT_EQ(index.find(key.col, key.row), slot);
    // Cells beside stored ones, and below the last row, are absent unless stored.
    for (const CellCoord near :
         {CellCoord{key.col + 1, key.row}, CellCoord{key.col, key.row + 1}}) {
      EXPECT_EQ(index.find(near.col, near.row).has_value(), inputs.contains(near));
    }
  }
}

TEST(InputIndex, MatchesSortedIndexForEveryLayout) {
  std::mt19937 random(11);
  const auto text = [&] { return std::to_string(random() % 1000); };
  struct Layout {
    std::uint32_t cells, cols, rows;
  };
  // Single cells per row, full rows, a wide row of many columns, sparse tall sheets, rows at
  // the last grid row and beyond the row table (indexed by sorting).
  const Layout layouts[] = {
      {1, 1, 1},           {500, 1, 500},     {3000, 30, 100},      {5000, 16384, 1},
      {2000, 50, 1048576}, {300, 3, 2097152}, {300, 5, 4000000000u}};
  for (const Layout& layout : layouts) {
    SheetInputs inputs;
    while (inputs.size() < layout.cells) {
      inputs[{static_cast<std::uint32_t>(random() % layout.cols),
              static_cast<std::uint32_t>(random() % layout.rows)}] = text();
    }
    SCOPED_TRACE(testing::Message() << layout.cells << " cells over " << layout.rows << " rows");
    expect_same_as_sorted(inputs);
  }
  expect_same_as_sorted({});
  // Inserted in row order, in reverse and one row per insertion.
  SheetInputs chain;
  for (std::uint32_t r = 0; r < 10000; ++r) chain[{0, r}] = text();
  expect_same_as_sorted(chain);
  // Row-major order, and the same with one cell out of order at the end.
  SheetInputs grid;
  for (std::uint32_t r = 0; r < 300; ++r) {
    for (std::uint32_t c = 0; c < 5; ++c) grid[{c * 2, r}] = text();
  }
  expect_same_as_sorted(grid);
  grid[{1, 150}] = text();
  expect_same_as_sorted(grid);
  SheetInputs reversed;
  for (std::uint32_t r = 10000; r-- > 0;) reversed[{r % 7, r}] = text();
  expect_same_as_sorted(reversed);
}

}  // namespace
}  // namespace quillo
