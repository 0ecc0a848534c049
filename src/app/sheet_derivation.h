#pragma once
// One sheet read from the document and recalculated: its inputs, the formats its cells are
// shown in (stored, or inferred for formula cells without one) and its values. The refresh
// derives each sheet once and projects it from here.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "actions/action_types.h"
#include "app/projection.h"
#include "doc/doc_changes.h"
#include "doc/sheet_contents.h"
#include "formula/incremental_recalc.h"
#include "formula/recalc.h"
#include "model/currency.h"
#include "runtime/crdt/document.h"

namespace quillo {

struct SheetDerivation {
  SheetContents contents;
  FormatMap formats;  // contents.formats plus the inferred formats of formula cells
  SheetValues values;
  // What later edits recalculate from; built on the first edit, which many sheets never see.
  std::unique_ptr<IncrementalRecalc> recalc;
  // Some formula names NOW or TODAY (or a name containing them): its values may change with
  // the clock alone.
  bool may_read_clock = false;

  // Whether some formula reads the clock, as precisely as the sheet knows by now.
  bool reads_clock() const { return recalc ? recalc->reads_clock() : may_read_clock; }
};

// Inference reads only the stored formats, so a formula naming another formula cell does not
// inherit that cell's inferred format.
FormatMap formats_with_inferred(const SheetContents& contents);

SheetDerivation derive_sheet(SheetContents contents);
SheetDerivation derive_sheet(const zarn::crdt::Document& doc, std::size_t index, Currency currency);

// The cells of a derived sheet that an edit may have changed, each list by row, then column.
struct SheetChanges {
  std::vector<CellCoord> cells;    // whose input, shown format or value may have changed
  std::vector<CellCoord> written;  // among them, those whose input or stored format was written
  std::vector<CellCoord> cleared;  // among those, the ones that lost the input they held
};

// Brings a derived sheet up to date with cells as the document now stores them, without
// reading the document.
SheetChanges apply_stored_cells(SheetDerivation& sheet, std::span<const StoredCell> cells);

// Applies `writes` to a sheet derived from the document before them, as the document stores
// them, without reading the document.
SheetChanges apply_cell_writes(SheetDerivation& sheet, const std::vector<CellWrite>& writes,
                               Currency currency);

// The cells with input, by row then column, each with the display text of its value.
void for_each_projected_cell(const SheetDerivation& sheet,
                             const std::function<void(const ProjectedCell&)>& visit);

// The same cells, listed.
ProjectedSheet project_sheet(std::string identity, const SheetDerivation& sheet);

}  // namespace quillo
