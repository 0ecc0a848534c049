#pragma once
// A typed edit applied to what the shell already projected: only the cells whose input, shown
// format or value changed are formatted again, and the projected cells stay in order.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/projection.h"
#include "app/sheet_derivation.h"
#include "grid/sheet_cell_store.h"
#include "model/cell_address.h"

namespace quillo {

// What changed in one projected sheet, for the search catalogue.
struct ProjectedSheetChanges {
  std::string identity;
  std::string name;
  std::vector<ProjectedCell> upserts;  // cells new or changed, with input
  std::vector<CellCoord> removals;     // cells that lost their input
  // Set in place of the upserts when a large part of the sheet changed: listing them would
  // cost more than indexing the sheet again.
  bool reindex = false;
  bool empty() const { return upserts.empty() && removals.empty() && !reindex; }
};

// The display text of a cell of `sheet`: empty without a value.
std::string shown_text(const SheetDerivation& sheet, CellCoord cell);

// Brings `projected` (by row, then column) up to date with `sheet` for the changed cells and
// answers which entries changed. Only written cells can have a new input, so only theirs is
// looked up: the others keep the one projected.
ProjectedSheetChanges patch_projected_sheet(ProjectedSheet& projected, const SheetDerivation& sheet,
                                            const SheetChanges& changes);

// The entries of `after` new or changed since `before` and the cells gone from it; both list
// their cells by row, then column.
ProjectedSheetChanges projected_sheet_changes(const ProjectedSheet& before,
                                              const ProjectedSheet& after);

// The cells of a derived sheet as the grid, the status line and the chart cards read them:
// the derivation itself, which later edits change in place, never a copy of it.
class DerivedCells final : public SheetCellStore {
 public:
  explicit DerivedCells(std::shared_ptr<const SheetDerivation> sheet) : sheet_(std::move(sheet)) {}
  const std::string* raw(CellCoord cell) const override;
  const NumberFormat* format(CellCoord cell) const override;
  const CellValue* value(CellCoord cell) const override;
  std::size_t input_count() const override;
  std::size_t value_count() const override;
  void for_each_input(
      const std::function<void(CellCoord, const std::string&)>& visit) const override;
  void for_each_value(const std::function<void(CellCoord, const CellValue&)>& visit) const override;
  void for_each_format(
      const std::function<void(CellCoord, const NumberFormat&)>& visit) const override;

 private:
  std::shared_ptr<const SheetDerivation> sheet_;
};

}  // namespace quillo
