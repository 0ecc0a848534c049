#pragma once
// Turning the grids of an import into one ImportSheets action: one new sheet per grid, each
// cell's text or formula as raw input, and the format the file gave it or, for a General
// cell, the format that typing its text would give.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "actions/action_types.h"
#include "actions/typed_dispatch.h"
#include "interchange/import/import_limits.h"
#include "interchange/records/sheet_grid.h"
#include "model/currency.h"
#include "model/number_format.h"

namespace quillo {

struct ImportedCellInput {
  std::string raw;
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::optional<NumberFormat> format;  // absent for General

  friend bool operator==(const ImportedCellInput&, const ImportedCellInput&) = default;
};

struct ImportedSheetInput {
  std::string name;
  std::vector<ImportedCellInput> cells;
};

// The cells of each grid in reading order, formats read with `style` (the effective currency).
// Refused once the running total of cells passes the limit, before anything is built for the
// sheet that passes it.
std::expected<std::vector<ImportedSheetInput>, std::string> collect_imported_sheet_inputs(
    std::span<const ImportedGrid> grids, Currency style);

// The cells sorted by row, then column, as writes with the formats' stored texts.
std::vector<CellWrite> collect_cell_writes(std::vector<ImportedCellInput> cells);

// One ImportedSheet per input, each under a fresh identity from `new_uuid`; direction marks are
// removed from names (with " (n)" where that meets another sheet's name) and blank names become
// "Imported". Adds the cells to `cell_count`, saturating.
std::vector<ImportedSheet> build_imported_sheets(std::vector<ImportedSheetInput> sheets,
                                                 std::uint64_t& cell_count,
                                                 const std::function<std::string()>& new_uuid);

struct ImportSheetsPlan {
  QuilloAction action;
  std::uint64_t cell_count = 0;
  std::optional<std::string> last_sheet_id;  // the sheet to activate afterwards
};

std::expected<ImportSheetsPlan, std::string> plan_import_sheets(std::span<const ImportedGrid> grids,
                                                                Currency style);

struct AppliedImport {
  std::uint64_t cell_count = 0;
  std::optional<std::size_t> active_sheet;  // the last new sheet's index, when there is one
};

// Plans the action and sends it through the typed dispatch. A refusal is the action error's
// text and leaves the document unchanged; "the imported sheet was not created" when the last
// new sheet cannot be found afterwards (the action has been applied then).
std::expected<AppliedImport, std::string> dispatch_imported_sheets(
    TypedDispatchState& dispatch, zarn::crdt::Document& document,
    std::span<const ImportedGrid> grids, Currency style);

}  // namespace quillo
