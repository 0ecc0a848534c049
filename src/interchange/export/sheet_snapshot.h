#pragma once
// Building the export snapshot of a sheet: recalculated values, each cell's text, formula and
// number format. Works on owned data only, so it runs on any thread.

#include <string>
#include <vector>

#include "doc/sheet_contents.h"
#include "formula/recalc.h"
#include "interchange/records/sheet_grid.h"

namespace quillo {

// The snapshot of a sheet from its inputs, formats and evaluated values. The grid spans A1 to
// the last row and column holding input; only cells with input are present.
ExportSnapshot snapshot_sheet_for_export(std::string name, const SheetCellMap<std::string>& inputs,
                                         const SheetCellMap<NumberFormat>& formats,
                                         const SheetValues& values);

// Evaluates the sheet and builds its snapshot.
ExportSnapshot recompute_sheet_values(const SheetContents& sheet);

// recompute_sheet_values of each sheet, in order.
std::vector<ExportSnapshot> recalculate_each_sheet(const std::vector<SheetContents>& sheets);

}  // namespace quillo
