#pragma once
// The source cells a fill drag hands to the fill engine, read from the grid's copies of the
// active sheet.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fill/fill_source.h"

namespace quillo {

class GridView;

// The grid's copy of cell (col, row).
FillSource fill_source_cell(const GridView& grid, std::uint32_t col, std::uint32_t row);

// Cell (col, first_row + index).
FillSource read_fill_source_down(const GridView& grid, std::uint32_t col, std::uint32_t first_row,
                                 std::size_t index);
// Cell (first_col + index, row).
FillSource read_fill_source_right(const GridView& grid, std::uint32_t row, std::uint32_t first_col,
                                  std::size_t index);

// Rows first_row..last_row of one column, in order.
std::vector<FillSource> collect_fill_sources_down(const GridView& grid, std::uint32_t col,
                                                  std::uint32_t first_row, std::uint32_t last_row);
// Columns first_col..last_col of one row, in order.
std::vector<FillSource> collect_fill_sources_right(const GridView& grid, std::uint32_t row,
                                                   std::uint32_t first_col, std::uint32_t last_col);

}  // namespace quillo
