// selection_actions: the selection's commands with their payloads read now.

#include "app/selection_actions.h"

#include <fmt/format.h>

#include <limits>
#include <unordered_set>

#include "actions/action_constructors.h"
#include "actions/action_json.h"
#include "actions/action_specs.h"
#include "actions/action_validation.h"
#include "app/fill_copy_writes.h"
#include "app/workbook_projection.h"
#include "formula/references.h"
#include "grid/grid_view.h"
#include "model/cell_address.h"
#include "runtime/actions/fatal.h"
#include "shell/autosum.h"

namespace quillo {

namespace {

// One more than an action may carry: enough for validation to refuse an oversized command when
// it is invoked, without listing a whole-grid selection cell by cell.
constexpr std::size_t kListedCellCap = kMaxCellsPerAction + 1;

// Joins two corner addresses with a colon. For example, (1, 1, 1, 5) gives "B2:B6", in the
// zero-based indexing the scenes use.
std::string range_name(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1) {
  return fmt::format("{}:{}", format_cell_address(c0, r0), format_cell_address(c1, r1));
}

// Every selected cell once; past the cap, only the first kListedCellCap of them.
std::vector<CellCoord> listed_selected_cells(const GridView& grid) {
  // Fast path: when the selection yields its cells within kMaxCellsPerAction, that list is used as
  // it is. Otherwise the ranges are walked below.
  if (auto cells = grid.selection().selected_cells(kMaxCellsPerAction)) return std::move(*cells);
  std::vector<CellCoord> out;
  // Overlapping ranges, such as B2:B6 plus B4:B8, would list B4:B6 twice. The set keeps only the
  // first occurrence.
  std::unordered_set<CellCoord, CellCoordHash> seen;
  for (const auto& range : grid.selection().grid_selection_ranges()) {
    const CellBounds b = range_bounds(range);
    // 64-bit counters, so a range ending at the largest 32-bit row or column can finish its loop
    // instead of wrapping back to zero.
    for (std::uint64_t r = b.first_row; r <= b.last_row; ++r) {
      for (std::uint64_t c = b.first_col; c <= b.last_col; ++c) {
        const CellCoord cell{static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r)};
        if (!seen.insert(cell).second) continue;
        out.push_back(cell);
        // Stops at one cell past the action limit, so the listed formats are large enough for
        // validation to refuse.
        if (out.size() >= kListedCellCap) return out;
      }
    }
  }
  return out;
}

}  // namespace

bool is_palette_listed_action(std::string_view name) {
  // Only these two names are left out of the palette; every other command name is listed.
  return name != "go-to-cell" && name != "toggle-formula-view";
}

SelectionActions selection_actions(const GridView& grid, const WorkbookProjection& projection) {
  const std::size_t sheet = projection.active_sheet();
  // The sheet id may be empty; in that case no range context is built below.
  const std::string sheet_id = projection.projected_sheet_id_at(sheet);
  const CellBounds b = grid.selection().selection_bounds();
  const std::uint32_t ac = grid.selection().active().col;
  const std::uint32_t ar = grid.selection().active().row;
  const Currency currency = projection.currency();

  std::vector<ActionSpec> commands;
  // Every command added here is encoded from a QuilloAction, with its payload fixed from the
  // selection as it is now.
  auto add = [&](std::string id, std::string title, const QuilloAction& action) {
    commands.push_back(encode_quillo_action_command(std::move(id), std::move(title), action));
  };

  add("insert-column-chart", "Create column chart from selection",
      new_put_chart_action(sheet, sheet_id, "Selection chart", ChartKind::Column, b.first_col,
                           b.first_row, b.last_col, b.last_row));
  add("insert-line-chart", "Create line chart from selection",
      new_put_chart_action(sheet, sheet_id, "Selection chart", ChartKind::Line, b.first_col,
                           b.first_row, b.last_col, b.last_row));
  add("comment-selection", "Comment on selection",
      new_put_comment_action(sheet, sheet_id, b.first_col, b.first_row, b.last_col, b.last_row,
                             "You", "New comment"));

  // One row below the range; at the last row the row saturates and validation refuses it.
  const std::uint32_t sum_row =
      b.last_row == std::numeric_limits<std::uint32_t>::max() ? b.last_row : b.last_row + 1;
  std::vector<CellWrite> sums;
  // One SUM per selected column, written one row below the range. For example, B2:C5 gives B6
  // "=SUM(B2:B5)" and C6 "=SUM(C2:C5)".
  for (std::uint64_t c = b.first_col; c <= b.last_col; ++c) {
    const auto col = static_cast<std::uint32_t>(c);
    sums.push_back(CellWrite{col, sum_row,
                             fmt::format("=SUM({})", range_name(col, b.first_row, col, b.last_row)),
                             std::nullopt});
  }
  add("sum-selection", "Sum selection", action::SetCells{sheet, sheet_id, std::move(sums)});

  add("insert-row-active", "Insert row above", action::InsertRow{sheet, sheet_id, ar});
  // The delete commands are pushed directly rather than through add, so back() can mark them
  // destructive.
  commands.push_back(encode_quillo_action_command("delete-row-active", "Delete row",
                                                  action::DeleteRow{sheet, sheet_id, ar}));
  commands.back().destructive();
  add("insert-column-active", "Insert column left", action::InsertColumn{sheet, sheet_id, ac});
  commands.push_back(encode_quillo_action_command("delete-column-active", "Delete column",
                                                  action::DeleteColumn{sheet, sheet_id, ac}));
  commands.back().destructive();

  // Listed once and shared by the three format commands.
  const std::vector<CellCoord> cells = listed_selected_cells(grid);
  auto formats_of = [&](NumberFormat format) {
    std::vector<FormatWrite> writes;
    writes.reserve(cells.size());
    // The format key is computed once per command, and every cell gets the same text.
    const std::string text = number_format_key(format);
    for (const CellCoord& cell : cells) writes.push_back(FormatWrite{cell.col, cell.row, text});
    return action::SetFormats{sheet, sheet_id, std::move(writes)};
  };
  // Uses the workbook's own currency from the projection.
  add("format-currency", "Format as currency", formats_of(NumberFormat::of_currency(currency)));
  add("format-percent", "Format as percent", formats_of(NumberFormat::of(FormatKind::Percent)));
  add("clear-format", "Clear formatting", formats_of(NumberFormat::of(FormatKind::General)));

  // Both fill commands cap their writes at the same kListedCellCap as the format commands.
  add("fill-down", "Fill down",
      action::SetCells{sheet, sheet_id, fill_down_writes(grid, b, kListedCellCap)});
  add("fill-right", "Fill right",
      action::SetCells{sheet, sheet_id, fill_right_writes(grid, b, kListedCellCap)});

  // Offered only when a start row is found. The sum runs from that row down to the row above the
  // active cell. For example, active B7 with start 1 gives "=SUM(B2:B6)".
  if (const auto start = autosum_start(grid)) {
    add("autosum-active", "AutoSum column",
        action::SetCell{sheet, sheet_id, ac, ar,
                        fmt::format("=SUM({})", range_name(ac, *start, ac, ar - 1)), std::nullopt});
  }

  // Commands stay empty until the end. range_context is filled only for a sheet with an id.
  SelectionActions out{projection.sheet_names(), projection.projected_sheets(), {}, std::nullopt};
  if (!sheet_id.empty()) {
    // A single cell is named alone, as "E2"; any larger selection is named as a range, as "B2:B6".
    const std::string text = b.first_col == b.last_col && b.first_row == b.last_row
                                 ? format_cell_address(b.first_col, b.first_row)
                                 : range_name(b.first_col, b.first_row, b.last_col, b.last_row);
    // The context copies the commands collected so far, before go-to-cell and the formula-view
    // toggle are appended. Those two view commands therefore appear only in out.commands.
    out.range_context = SelectionRangeContext{sheet_id, text, commands};
  }

  commands.push_back(build_go_to_cell_spec("go-to-cell", "Go to cell…", "Cell reference",
                                           "e.g. B12", OperationKind::View));
  auto toggle = build_encoded_operation_spec(
      "toggle-formula-view", grid.formula_view() ? "Hide formulas" : "Show formulas",
      OperationKind::View, std::string(kOperationKind), operation::ToggleFormulaView{});
  // Failing to encode the toggle stops the program, since nothing else can produce that command.
  if (!toggle) zarn::actions::fatal_stop("QuilloOperation is serializable");
  commands.push_back(std::move(*toggle));

  out.commands = std::move(commands);
  return out;
}

}  // namespace quillo
