#pragma once
// One sheet read from the document and recalculated: its inputs, the formats its cells are
// shown in (stored, or inferred for formula cells without one) and its values. The refresh
// derives each sheet once and projects it from here.

#include <cstddef>
#include <string>
#include <vector>

#include "actions/action_types.h"
#include "app/projection.h"
#include "doc/sheet_contents.h"
#include "formula/recalc.h"
#include "model/currency.h"
#include "runtime/crdt/document.h"

namespace quillo {

struct SheetDerivation {
  SheetContents contents;
  FormatMap formats;  // contents.formats plus the inferred formats of formula cells
  SheetValues values;
};

// Inference reads only the stored formats, so a formula naming another formula cell does not
// inherit that cell's inferred format.
FormatMap formats_with_inferred(const SheetContents& contents);

SheetDerivation derive_sheet(SheetContents contents);
SheetDerivation derive_sheet(const zarn::crdt::Document& doc, std::size_t index, Currency currency);

// Cells sorted by row, then column, each with the display text of its value.
// The derivation after `writes` were applied to the sheet `previous` was derived from, without
// reading the document: inputs and stored formats are patched as the document stores them, and
// formats are inferred again only for the written cells unless a stored format changed.
SheetDerivation apply_cell_writes(SheetContents contents, const FormatMap& previous_formats,
                                  const std::vector<CellWrite>& writes, Currency currency);

ProjectedSheet project_sheet(std::string identity, const SheetDerivation& sheet);

CellMap<CellValue> value_map(const SheetValues& values);

}  // namespace quillo
