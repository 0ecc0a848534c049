#pragma once
// How the shell builds actions: field by field from its state, drawing fresh identities where the
// action creates something.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_types.h"
#include "model/number_format.h"

namespace quillo {

// One typed input for new_set_cells_action.
struct CellInputEntry {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::string raw;
  std::optional<NumberFormat> format;
};

struct FormatEntry {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  NumberFormat format;
};

// A format becomes its stored text; no format stays absent (General is "general", not absent).
QuilloAction new_set_cell_action(std::uint64_t sheet, std::string sheet_id, std::uint32_t col,
                                 std::uint32_t row, std::string_view raw,
                                 std::optional<NumberFormat> format);
QuilloAction new_set_cells_action(std::uint64_t sheet, std::string sheet_id,
                                  std::vector<CellInputEntry> entries);
QuilloAction new_set_formats_action(std::uint64_t sheet, std::string sheet_id,
                                    const std::vector<FormatEntry>& entries);
QuilloAction new_rename_sheet_action(std::uint64_t sheet, std::string sheet_id,
                                     std::string_view name);
QuilloAction new_duplicate_sheet_action(std::uint64_t sheet, std::string sheet_id);
// Corners are kept as given, not ordered.
QuilloAction new_put_chart_action(std::uint64_t sheet, std::string sheet_id, std::string_view title,
                                  ChartKind kind, std::uint32_t c0, std::uint32_t r0,
                                  std::uint32_t c1, std::uint32_t r1);
QuilloAction new_put_comment_action(std::uint64_t sheet, std::string sheet_id, std::uint32_t c0,
                                    std::uint32_t r0, std::uint32_t c1, std::uint32_t r1,
                                    std::string_view author, std::string_view body);
QuilloAction new_reply_comment_action(std::uint64_t sheet, std::string sheet_id,
                                      std::string comment_id, std::string_view author,
                                      std::string_view body);
QuilloAction new_edit_comment_action(std::uint64_t sheet, std::string sheet_id,
                                     std::string comment_id, std::string_view body);
QuilloAction new_import_sheets_action(std::vector<ImportedSheet> sheets);
QuilloAction new_add_sheet_action(std::string_view name);
QuilloAction new_insert_sheet_action(std::uint64_t at, std::optional<std::string> before_sheet_id,
                                     std::optional<std::string> after_sheet_id,
                                     std::string_view name);

// Reads the chart prompt "title | type | range" into a PutChart for the existing chart, with
// the range's corners ordered; nothing when the text does not read.
std::optional<QuilloAction> parse_chart_spec(std::uint64_t sheet, std::string sheet_id,
                                             std::string chart_id, std::string_view text);

}  // namespace quillo
