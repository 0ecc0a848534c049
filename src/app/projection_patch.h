#pragma once
// A typed edit applied to what the shell already projected: only the cells whose input, shown
// format or value changed are formatted again, and the projected cells stay in order.

#include <span>
#include <string>
#include <vector>

#include "app/projection.h"
#include "app/sheet_derivation.h"
#include "grid/grid_cells.h"
#include "model/cell_address.h"

namespace quillo {

// What changed in one projected sheet, for the search catalogue.
struct ProjectedSheetChanges {
  std::string identity;
  std::string name;
  std::vector<ProjectedCell> upserts;  // cells new or changed, with input
  std::vector<CellCoord> removals;     // cells that lost their input
};

// The display text of a cell of `sheet`: empty without a value.
std::string shown_text(const SheetDerivation& sheet, CellCoord cell);

// Brings `projected` (by row, then column) up to date with `sheet` for `cells` (by row, then
// column) and answers which entries changed.
ProjectedSheetChanges patch_projected_sheet(ProjectedSheet& projected, const SheetDerivation& sheet,
                                            std::span<const CellCoord> cells);

// The entries of `after` new or changed since `before` and the cells gone from it; both list
// their cells by row, then column.
ProjectedSheetChanges projected_sheet_changes(const ProjectedSheet& before,
                                              const ProjectedSheet& after);

// What the grid and the derived sheet hold now for `cells`.
std::vector<GridCellPatch> grid_patch(const SheetDerivation& sheet,
                                      std::span<const CellCoord> cells);

// Applies a patch to the maps of a derived sheet.
void patch_derived_sheet(DerivedSheet& derived, std::span<const GridCellPatch> patch);

}  // namespace quillo
