#include "interchange/import/imported_sheets.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "actions/action_constructors.h"
#include "actions/identity.h"
#include "doc/doc_sheets.h"
#include "interchange/records/export_format.h"
#include "model/cell_input.h"
#include "model/literal_value.h"
#include "model/number_text.h"
#include "model/unicode.h"
#include "model/unique_names.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// A short "-12.5" or "7": what a General number shows, and what typing gives General for (no
// sign of a percent, currency, date or time, and too short to overflow).
bool is_plain_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty() || text.size() > 17) return false;
  const std::size_t point = text.find('.');
  const auto digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (point == std::string_view::npos) return digits(text);
  return digits(text.substr(0, point)) && digits(text.substr(point + 1));
}

std::optional<NumberFormat> stored_format(NumberFormat format) {
  if (format == NumberFormat{}) return std::nullopt;
  return format;
}

// A cell's raw input and format. A text stays the text it is, whatever it looks like, and a
// file's text never becomes a formula. A number keeps the text it came with, which reads back as
// the same number. Any other text of a cell the file left General (every CSV field) is read as
// typing it would be: "12%" is 0.12 as a Percent, "2024-03-05" a date, "$5" a currency amount.
ImportedCellInput imported_cell_input(const GridCell& cell, std::uint32_t column, std::uint32_t row,
                                      Currency style) {
  NumberFormat format = number_format_from_bytes(cell.kind, cell.parameter);
  if (cell.formula) {
    if (format == NumberFormat{} && !cell.text_value && !is_plain_decimal(cell.text)) {
      format = parse_cell_input(cell.text, style).format;
    }
    // A formula's text or truth result is not the Text or Boolean format of its cell: that
    // would show its later number results as text.
    if (format.kind == FormatKind::Text || format.kind == FormatKind::Boolean) {
      format = NumberFormat{};
    }
    return {*cell.formula, column, row, stored_format(format)};
  }
  if (cell.text_value) return {text_cell_input(cell.text), column, row, stored_format(format)};
  if (format != NumberFormat{} || is_plain_decimal(cell.text) || parse_decimal(cell.text)) {
    return {cell.text, column, row, stored_format(format)};
  }
  CellInput typed = parse_cell_input(cell.text, style);
  return {std::move(typed.raw), column, row, stored_format(typed.format)};
}

// Direction marks, embeddings and isolates: files from right-to-left workbooks carry them in
// sheet names, where a tab would show them reordered; typed names refuse them.
bool is_direction_control(char32_t code) {
  return code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// The name without its direction controls; nothing when it had none.
std::optional<std::string> without_direction_controls(std::string_view name) {
  std::string out;
  bool removed = false;
  for (std::size_t pos = 0; pos < name.size();) {
    const auto decoded = zarn::utf8::decode(name, pos);
    if (!decoded) return std::nullopt;  // malformed text is the validation's to refuse
    if (is_direction_control(decoded->code)) {
      removed = true;
    } else {
      out.append(name.substr(pos, decoded->length));
    }
    pos += decoded->length;
  }
  if (!removed) return std::nullopt;
  return out;
}

}  // namespace

std::expected<std::vector<ImportedSheetInput>, std::string> collect_imported_sheet_inputs(
    std::span<const ImportedGrid> grids, Currency style) {
  std::vector<ImportedSheetInput> sheets;
  sheets.reserve(grids.size());
  std::uint64_t total = 0;
  for (const ImportedGrid& grid : grids) {
    // Counted up front: the refusal is the same, and nothing is built for an oversized sheet.
    total = saturating_add(total, grid.cell_count());
    if (total > kMaxImportedCells) {
      return std::unexpected(
          fmt::format("the workbook contains more than {} populated cells", kMaxImportedCells));
    }
    ImportedSheetInput sheet{grid.name, {}};
    sheet.cells.reserve(grid.cell_count());
    for (const PlacedCell& placed : grid.cells()) {
      sheet.cells.push_back(imported_cell_input(placed.cell, placed.column, placed.row, style));
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::vector<CellWrite> collect_cell_writes(std::vector<ImportedCellInput> cells) {
  const auto before = [](const auto& a, const auto& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  };
  // Grids come in row-major order already.
  if (!std::is_sorted(cells.begin(), cells.end(), before)) {
    std::stable_sort(cells.begin(), cells.end(), before);
  }
  std::vector<CellWrite> writes;
  writes.reserve(cells.size());
  for (auto& cell : cells) {
    std::optional<std::string> fmt;
    if (cell.format) fmt = number_format_key(*cell.format);
    writes.push_back(CellWrite{cell.col, cell.row, std::move(cell.raw), std::move(fmt)});
  }
  return writes;
}

std::vector<ImportedSheet> build_imported_sheets(std::vector<ImportedSheetInput> sheets,
                                                 std::uint64_t& cell_count,
                                                 const std::function<std::string()>& new_uuid) {
  std::vector<ImportedSheet> built;
  built.reserve(sheets.size());
  UniqueNames taken;
  for (const auto& sheet : sheets) taken.take(sheet.name);
  for (auto& sheet : sheets) {
    // Removing the marks may meet another sheet of the file: " (2)" and on keep them apart.
    if (auto cleaned = without_direction_controls(sheet.name)) sheet.name = taken.claim(*cleaned);
    std::string name =
        trim_white_space(sheet.name).empty() ? std::string("Imported") : std::move(sheet.name);
    cell_count = saturating_add(cell_count, sheet.cells.size());
    built.push_back(
        ImportedSheet{std::move(name), new_uuid(), collect_cell_writes(std::move(sheet.cells))});
  }
  return built;
}

std::expected<ImportSheetsPlan, std::string> plan_import_sheets(std::span<const ImportedGrid> grids,
                                                                Currency style) {
  auto inputs = collect_imported_sheet_inputs(grids, style);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  std::uint64_t count = 0;
  std::vector<ImportedSheet> sheets =
      build_imported_sheets(std::move(*inputs), count, new_identity);
  if (count > kMaxImportedCells) {
    return std::unexpected(fmt::format("more than {} populated cells", kMaxImportedCells));
  }
  std::optional<std::string> last_sheet_id;
  if (!sheets.empty()) last_sheet_id = sheets.back().sheet_id;
  return ImportSheetsPlan{new_import_sheets_action(std::move(sheets)), count,
                          std::move(last_sheet_id)};
}

std::expected<AppliedImport, std::string> dispatch_imported_sheets(
    TypedDispatchState& dispatch, zarn::crdt::Document& document,
    std::span<const ImportedGrid> grids, Currency style) {
  auto plan = plan_import_sheets(grids, style);
  if (!plan) return std::unexpected(std::move(plan.error()));
  if (auto applied = quillo_action_invocation(dispatch, document, plan->action); !applied) {
    return std::unexpected(applied.error().display_text());
  }
  AppliedImport result{plan->cell_count, std::nullopt};
  if (plan->last_sheet_id) {
    result.active_sheet = doc_resolve_sheet_identity(document, *plan->last_sheet_id);
    if (!result.active_sheet) {
      return std::unexpected(std::string("the imported sheet was not created"));
    }
  }
  return result;
}

}  // namespace quillo
