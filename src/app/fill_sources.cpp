/*
 * Reads the cells a fill drag starts from out of the grid. Each FillSource holds a cell's raw
 * input, its displayed value and its format bytes. The down and right readers turn an index into a
 * row or column past the first one. The collectors gather an inclusive run of these cells, in
 * order, for the fill engine.
 */
#include "app/fill_sources.h"

#include <limits>

#include "grid/grid_view.h"

namespace quillo {
namespace {

// Adds in 64 bits and clamps rather than wraps. For example, first 4294967290 with index 10 gives
// 4294967295, so a read never jumps back to the top or left of the sheet.
std::uint32_t offset_index(std::uint32_t first, std::size_t index) {
  const std::uint64_t at = std::uint64_t{first} + index;
  return at > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                        : static_cast<std::uint32_t>(at);
}

}  // namespace

FillSource fill_source_cell(const GridView& grid, std::uint32_t col, std::uint32_t row) {
  return {grid.cells().cell_raw_input(col, row), grid.cells().cell_display_value(col, row),
          grid.cells().cell_format_bytes(col, row)};
}

FillSource read_fill_source_down(const GridView& grid, std::uint32_t col, std::uint32_t first_row,
                                 std::size_t index) {
  return fill_source_cell(grid, col, offset_index(first_row, index));
}

FillSource read_fill_source_right(const GridView& grid, std::uint32_t row, std::uint32_t first_col,
                                  std::size_t index) {
  return fill_source_cell(grid, offset_index(first_col, index), row);
}

std::vector<FillSource> collect_fill_sources_down(const GridView& grid, std::uint32_t col,
                                                  std::uint32_t first_row, std::uint32_t last_row) {
  std::vector<FillSource> sources;
  if (last_row < first_row) return sources;
  // The count is inclusive: rows 2..4 give three sources, read as rows 2, 3 and 4.
  const std::size_t count = std::size_t{last_row} - first_row + 1;
  sources.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    sources.push_back(read_fill_source_down(grid, col, first_row, i));
  }
  return sources;
}

std::vector<FillSource> collect_fill_sources_right(const GridView& grid, std::uint32_t row,
                                                   std::uint32_t first_col,
                                                   std::uint32_t last_col) {
  std::vector<FillSource> sources;
  if (last_col < first_col) return sources;
  const std::size_t count = std::size_t{last_col} - first_col + 1;
  sources.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    sources.push_back(read_fill_source_right(grid, row, first_col, i));
  }
  return sources;
}

}  // namespace quillo
