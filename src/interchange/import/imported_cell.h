#pragma once
// Turns what the XLSX and ODS readers found into imported grid cells: values by kind, formulas in
// the program's own text.

#include <optional>
#include <string>
#include <string_view>

#include "interchange/records/sheet_grid.h"
#include "interchange/records/sheet_record.h"

namespace quillo {

// The cell of one reader value; nothing for an empty value.
std::optional<GridCell> imported_cell_from_data(const SheetValue& value);

// A formula as a file writes it ("of:=SUM([.A1:.B2])", "SUM(A1:B2)") as the program's formula
// text ("=SUM(A1:B2)"). Bracketed references lose their sheet part; string literals are copied
// untouched.
std::string strip_formula_namespace(std::string_view formula);

// One sheet record as a grid: every cell at its position in the file.
ImportedGrid imported_grid_from_record(SheetRecord record);

}  // namespace quillo
