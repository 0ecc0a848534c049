#include "interchange/csv/csv.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "interchange/export/export_limit.h"
#include "interchange/export/file_output.h"
#include "interchange/import/import_limits.h"
#include "interchange/records/export_format.h"
#include "model/cell_address.h"
#include "model/cell_input.h"
#include "model/cell_value.h"
#include "model/display_text.h"
#include "model/number_text.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A field that starts with U+FEFF is quoted too: as the file's first bytes, unquoted, the
// reader would take it for a byte-order mark and drop it.
bool needs_quotes(std::string_view field) {
  return field.find_first_of(",\"\n\r") != std::string_view::npos ||
         field.starts_with(kByteOrderMark);
}

void append_escaped(std::string& out, std::string_view field) {
  if (!needs_quotes(field)) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

constexpr std::uint8_t kKindDate = 4;
constexpr std::uint8_t kKindTime = 5;
constexpr double kFirstMarch1900 = 61;

}  // namespace

std::string csv_field_text(const GridCell& cell) {
  if (cell.text_value) return cell.text;
  const auto number = parse_decimal(cell.text);
  if (!number || !std::isfinite(*number)) return cell.text;
  // A date or time is written as it shows (a date year first, which no reader takes for another
  // day) only where reading that text as typed input gives the very serial back: a time with
  // seconds, a date with a time of day or a duration is written as its number instead.
  // Before 1 March 1900 the readers count days apart (some keep the 1900 system's false
  // 29 February), so such a date is written as its number too.
  if ((cell.kind == kKindDate && *number >= kFirstMarch1900) || cell.kind == kKindTime) {
    std::string shown = cell.kind == kKindDate
                            ? format_date_serial(DateStyle::ISO, *number)
                            : format_cell_value(CellValue::number(*number),
                                                number_format_from_bytes(cell.kind, cell.parameter));
    const auto typed = parse_decimal(parse_cell_input(shown, Currency::USD).raw);
    if (typed && std::bit_cast<std::uint64_t>(*typed) == std::bit_cast<std::uint64_t>(*number)) {
      return shown;
    }
  }
  // The cell's text reads back as its number exactly: snapshots hold each number's exact text,
  // and a grid read from a file keeps the text it was read as ("52.", "+5").
  return cell.text;
}

std::vector<std::string> csv_escape_fields(std::span<const std::string> fields) {
  std::vector<std::string> out;
  out.reserve(fields.size());
  for (const auto& field : fields) {
    std::string escaped;
    append_escaped(escaped, field);
    out.push_back(std::move(escaped));
  }
  return out;
}

std::string write_csv(std::span<const CsvRow> rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ',';
      append_escaped(out, row[i]);
    }
    out += '\n';
  }
  return out;
}

std::vector<CsvRow> csv_rows_from_snapshot(const ExportSnapshot& snapshot) {
  std::vector<CsvRow> rows(snapshot.row_count(), CsvRow(snapshot.column_count()));
  for (const auto& placed : snapshot.cells()) {
    rows[placed.row][placed.column] = csv_field_text(placed.cell);
  }
  return rows;
}

std::expected<std::string, std::string> export_csv_text(const ExportSnapshot& snapshot) {
  if (auto fits = check_dense_export_area(snapshot, "CSV"); !fits) {
    return std::unexpected(std::move(fits.error()));
  }
  std::string out;
  const auto cells = snapshot.cells();
  std::size_t next = 0;
  const std::uint32_t columns = snapshot.column_count();
  for (std::uint32_t row = 0; row < snapshot.row_count(); ++row) {
    // Walk the row's separators, dropping each stored cell's text into its slot.
    for (std::uint32_t column = 0; column < columns; ++column) {
      if (column > 0) out += ',';
      if (next < cells.size() && cells[next].row == row && cells[next].column == column) {
        append_escaped(out, csv_field_text(cells[next].cell));
        ++next;
      }
    }
    out += '\n';
  }
  return out;
}

std::expected<void, std::string> export_csv(const std::filesystem::path& path,
                                            const ExportSnapshot& snapshot) {
  auto text = export_csv_text(snapshot);
  if (!text) return std::unexpected(std::move(text.error()));
  return write_file_bytes(path, *text);
}

void csv_intern_field(std::vector<CsvField>& fields, std::string& buffer, std::uint32_t column,
                      std::uint32_t row) {
  if (!buffer.empty()) fields.push_back(CsvField{column, row, buffer});
  buffer.clear();
}

CsvFields parse_csv(std::string_view text, std::size_t max_fields) {
  // A byte-order mark marks the encoding; it is no part of the first field.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Every character with a meaning here is ASCII, and UTF-8 never uses ASCII bytes inside a
  // multi-byte character, so walking bytes gives the same fields as walking characters.
  CsvFields result;
  std::string buffer;
  std::uint32_t column = 0;
  std::uint32_t row = 0;
  bool in_quotes = false;
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  const auto full = [&] { return result.fields.size() > max_fields; };

  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    if (in_quotes) {
      const std::size_t quote = text.find('"', i);
      if (quote == std::string_view::npos) {
        buffer.append(text.substr(i));
        i = n;
        break;
      }
      buffer.append(text.substr(i, quote - i));
      if (quote + 1 < n && text[quote + 1] == '"') {
        buffer += '"';
        i = quote + 2;
      } else {
        in_quotes = false;
        i = quote + 1;
      }
      continue;
    }
    const char c = text[i++];
    switch (c) {
      case '\n':
        csv_intern_field(result.fields, buffer, column, row);
        if (full()) {
          result.truncated = true;
          return result;
        }
        if (row < kMax) ++row;
        column = 0;
        break;
      case '\r':
        break;
      case '"':
        in_quotes = true;
        break;
      case ',':
        csv_intern_field(result.fields, buffer, column, row);
        if (full()) {
          result.truncated = true;
          return result;
        }
        if (column < kMax) ++column;
        break;
      default:
        buffer += c;
    }
  }
  csv_intern_field(result.fields, buffer, column, row);
  if (full()) result.truncated = true;
  return result;
}

std::expected<ImportedGrid, std::string> import_csv_text(std::string_view text,
                                                         std::string sheet_name) {
  if (!utf8::is_valid(text)) return std::unexpected(std::string("the file is not valid UTF-8 text"));
  // A refusal names the sheet and the first cell past the limit.
  const auto refuse = [&sheet_name](std::uint64_t column, std::uint64_t row,
                                    const std::string& message) {
    return std::unexpected(
        fmt::format("{}: {}", describe_import_place({sheet_name, column, row}), message));
  };
  CsvFields parsed = parse_csv(text, kMaxImportedCells);
  if (parsed.truncated || parsed.fields.size() > kMaxImportedCells) {
    const CsvField& first_over = parsed.fields[kMaxImportedCells];
    return refuse(first_over.column, first_over.row, too_many_cells_message());
  }
  std::uint32_t max_column = 0;
  std::uint32_t max_row = 0;
  for (const auto& field : parsed.fields) {
    if (field.column >= kGridColumns || field.row >= kGridRows) {
      return refuse(
          field.column, field.row,
          fmt::format("{} ({} columns, {} rows)", outside_grid_message(), kGridColumns, kGridRows));
    }
    max_column = std::max(max_column, field.column);
    max_row = std::max(max_row, field.row);
  }
  const std::uint64_t area =
      (static_cast<std::uint64_t>(max_column) + 1) * (static_cast<std::uint64_t>(max_row) + 1);
  if (area > kMaxCsvImportArea) {
    return refuse(max_column, max_row, import_area_message("CSV", area));
  }
  ImportedGrid grid(std::move(sheet_name), max_row + 1, max_column + 1);
  // The reader yields fields in row-major order without repeats, so each place() appends.
  for (auto& field : parsed.fields) {
    grid.place(field.row, field.column, GridCell{std::move(field.text), std::nullopt, 0, 0});
  }
  return grid;
}

std::string csv_import_sheet_name(const std::filesystem::path& path) {
  std::string stem = path.stem().string();
  if (stem.empty() || !utf8::is_valid(stem)) return "Imported";
  return stem;
}

}  // namespace quillo
