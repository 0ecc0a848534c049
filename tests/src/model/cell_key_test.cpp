/*
 * Checks that row-major and column-major 64-bit keys give back the column and row they were built
 * from, including the 32-bit maximums. It also checks that sorting by either key matches sorting
 * by row then column, or by column then row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "model/cell_address.h"
#include "model/cell_key.h"

namespace quillo::testing {
namespace {

// The cells reach both ends of both coordinates, including the 32-bit maximum. Pairs such as 7,3
// and 3,7 sort differently under the two orders.
const std::vector<CellCoord> kCells = {
    {0, 0},          {1, 0},          {0, 1},
    {16383, 0},      {0, 1048575},    {16383, 1048575},
    {4294967295, 0}, {0, 4294967295}, {4294967295, 4294967295},
    {7, 3},          {3, 7},          {2, 1048575},
};

TEST(CellKey, EachOrderGivesBackItsCell) {
  for (const CellCoord& c : kCells) {
    SCOPED_TRACE(::testing::Message() << c.col << "," << c.row);
    const std::uint64_t by_row = row_major_key(c.col, c.row);
    EXPECT_EQ(row_major_key_col(by_row), c.col);
    EXPECT_EQ(row_major_key_row(by_row), c.row);
    const std::uint64_t by_column = column_major_key(c.col, c.row);
    EXPECT_EQ(column_major_key_col(by_column), c.col);
    EXPECT_EQ(column_major_key_row(by_column), c.row);
  }
}

// Sorting by key is what the indexes rely on: row-major keys sort row by row, column-major
// keys column by column.
TEST(CellKey, KeysSortInTheirOrder) {
  const struct {
    const char* order;
    std::uint64_t (*key)(std::uint32_t, std::uint32_t);
    bool (*before)(const CellCoord&, const CellCoord&);
  } orders[] = {
      {"row-major", row_major_key,
       [](const CellCoord& a, const CellCoord& b) {
         return std::tie(a.row, a.col) < std::tie(b.row, b.col);
       }},
      {"column-major", column_major_key,
       [](const CellCoord& a, const CellCoord& b) {
         return std::tie(a.col, a.row) < std::tie(b.col, b.row);
       }},
  };
  for (const auto& o : orders) {
    SCOPED_TRACE(o.order);
    std::vector<CellCoord> by_key = kCells;
    std::ranges::sort(by_key, [&](const CellCoord& a, const CellCoord& b) {
      return o.key(a.col, a.row) < o.key(b.col, b.row);
    });
    std::vector<CellCoord> expected = kCells;
    std::ranges::sort(expected, o.before);
    // Key order must equal tuple order for every pair of cells, which tests both where each field
    // sits in the key and the unsigned comparison.
    EXPECT_EQ(by_key, expected);
  }
}

}  // namespace
}  // namespace quillo::testing
