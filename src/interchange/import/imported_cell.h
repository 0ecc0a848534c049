#pragma once
// Turns what the XLSX and ODS readers found into imported grid cells: values by kind, formulas in
// the program's own text.

#include <optional>
#include <string>
#include <string_view>

#include "interchange/records/sheet_grid.h"
#include "interchange/records/sheet_record.h"

namespace quillo {

// The cell of one reader value; nothing for an empty value. `kind` and `parameter` are the
// file's number format (0 when it has none of ours); ISO dates and durations become serials.
std::optional<GridCell> imported_cell_from_data(const SheetValue& value, std::uint8_t kind = 0,
                                                std::uint8_t parameter = 0);

// A formula as a file writes it ("of:=SUM([.A1:.B2];2)", "SUM(A1:B2)") as the program's formula
// text ("=SUM(A1:B2,2)"); see formula_from_file.
std::string strip_formula_namespace(std::string_view formula);

// "2024-02-29", "2024-02-29T13:45:00.5" as a serial; nothing for any other text.
std::optional<double> serial_from_iso_date_time(std::string_view text);
// "PT13H45M00S", "-P1DT2H" as a number of days; nothing for any other text.
std::optional<double> days_from_iso_duration(std::string_view text);

// One sheet record as a grid: every cell at its position in the file.
ImportedGrid imported_grid_from_record(SheetRecord record);

}  // namespace quillo
