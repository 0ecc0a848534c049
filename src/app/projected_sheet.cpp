/*
 * Answers a projected sheet's questions from whichever store holds its cells: the active sheet's
 * derivation when `derived` is set, otherwise the sorted `cells` list. Counting, lookup, walking
 * and copying each check `derived` first. Equality skips walking cells when both sides share a
 * list or a derivation.
 */
#include <algorithm>

#include "app/projection.h"
#include "app/sheet_derivation.h"

namespace quillo {

std::size_t projected_cell_count(const ProjectedSheet& sheet) {
  return sheet.derived ? sheet.derived->contents.raw_inputs.size() : sheet.cells->size();
}

bool projected_sheet_has_cell(const ProjectedSheet& sheet, CellCoord cell) {
  if (sheet.derived) return sheet.derived->contents.raw_inputs.contains(cell);
  // The list is sorted by row, then column, so a binary search on the (row, col) pair finds the
  // cell.
  return std::ranges::binary_search(*sheet.cells, std::pair(cell.row, cell.col), {},
                                    [](const ProjectedCell& c) { return std::pair(c.row, c.col); });
}

void for_each_projected_cell(const ProjectedSheet& sheet,
                             const std::function<void(const ProjectedCell&)>& visit) {
  if (sheet.derived) {
    for_each_projected_cell(*sheet.derived, visit);
    return;
  }
  for (const ProjectedCell& cell : *sheet.cells) visit(cell);
}

std::vector<ProjectedCell> projected_cells(const ProjectedSheet& sheet) {
  if (!sheet.derived) return *sheet.cells;
  std::vector<ProjectedCell> out;
  out.reserve(projected_cell_count(sheet));
  for_each_projected_cell(sheet, [&](const ProjectedCell& cell) { out.push_back(cell); });
  return out;
}

bool operator==(const ProjectedSheet& a, const ProjectedSheet& b) {
  if (a.identity != b.identity || a.name != b.name) return false;
  if (!a.derived && !b.derived) return a.cells == b.cells;
  if (a.derived && a.derived == b.derived) return true;
  return projected_cells(a) == projected_cells(b);
}

}  // namespace quillo
