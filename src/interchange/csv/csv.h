#pragma once
// The CSV dialect: comma separator, double-quote quoting with doubled quotes inside, LF line
// ends on output, CR ignored outside quotes on input. One sheet per file, values only.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/records/sheet_grid.h"

namespace quillo {

using CsvRow = std::vector<std::string>;

// One row's fields, each quoted when it holds a comma, a double quote, LF or CR.
std::vector<std::string> csv_escape_fields(std::span<const std::string> fields);

// Every row escaped, joined with "," and ended with "\n" (the last row too).
std::string write_csv(std::span<const CsvRow> rows);

// A cell's field, which reads back as the same value: a date (year first) or time as it shows
// when typing that text gives the same serial, every other number as its exact text, a text as
// it is.
std::string csv_field_text(const GridCell& cell);

// One row per snapshot row, one field per slot: the cell's field, or empty for an absent cell.
std::vector<CsvRow> csv_rows_from_snapshot(const ExportSnapshot& snapshot);

// The file text of a snapshot, equal to write_csv(csv_rows_from_snapshot(snapshot)) but built
// straight from the stored cells. Refuses a used area above the dense export limit.
std::expected<std::string, std::string> export_csv_text(const ExportSnapshot& snapshot);

// export_csv_text written to `path` (created or truncated).
std::expected<void, std::string> export_csv(const std::filesystem::path& path,
                                            const ExportSnapshot& snapshot);

// A non-empty field read from CSV text.
struct CsvField {
  std::uint32_t column = 0;
  std::uint32_t row = 0;
  std::string text;

  friend bool operator==(const CsvField&, const CsvField&) = default;
};

// The reader's result: non-empty fields in reading order, which is row-major with no position
// twice. `truncated` is set when reading stopped after `max_fields` + 1 fields.
struct CsvFields {
  std::vector<CsvField> fields;
  bool truncated = false;
};

// Reads CSV text; never fails: malformed quoting is absorbed and an open quote runs to the end.
// Stops storing after max_fields + 1 fields so a huge file cannot exhaust memory; positions past
// 32 bits saturate (they are outside any grid anyway).
CsvFields parse_csv(std::string_view text, std::size_t max_fields = SIZE_MAX - 1);

// The reader's field store: enters a non-empty buffer under (column, row) and empties it.
void csv_intern_field(std::vector<CsvField>& fields, std::string& buffer, std::uint32_t column,
                      std::uint32_t row);

// The imported sheet of CSV text, or the refusal text of the import limits.
std::expected<ImportedGrid, std::string> import_csv_text(std::string_view text,
                                                         std::string sheet_name);

// The sheet name of an imported file: its name without extension, or "Imported".
std::string csv_import_sheet_name(const std::filesystem::path& path);

}  // namespace quillo
