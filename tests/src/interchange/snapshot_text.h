#pragma once
// Grids as lines of text, so that imports compare cell by cell with a readable diff.

#include <string>
#include <vector>

#include <fmt/format.h>

#include "interchange/records/sheet_grid.h"
#include "model/cell_address.h"

namespace quillo::testing {

// "B2 text|=formula|kind" per present cell, in row-major order.
inline std::vector<std::string> snapshot_lines(const SheetGrid& grid) {
  std::vector<std::string> lines;
  for (const auto& placed : grid.cells()) {
    lines.push_back(fmt::format("{} {}|{}|{}", format_cell_address(placed.column, placed.row),
                                placed.cell.text, placed.cell.formula.value_or(""),
                                placed.cell.kind));
  }
  return lines;
}

}  // namespace quillo::testing
