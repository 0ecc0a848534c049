/*
 * Applies or clears a number format over the selected cells of the active sheet, and writes an
 * AutoSum formula into the active cell. Each command builds one action, lets the context validate
 * and dispatch it, then refreshes and answers a status line.
 */
#include "app/format_commands.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "actions/action_constructors.h"
#include "app/refusal.h"
#include "shell/autosum.h"

namespace quillo {

CommandOutcome apply_format_command(CommandContext& context, const NumberFormat& format,
                                    bool clear) {
  const GridView& grid = context.grid;
  const std::string_view what = clear ? "Clear format" : "Format";
  // Listed only up to what one action may carry: a whole column holds a million cells.
  const auto cells = grid.selection().selected_cells(kMaxCellsPerAction);
  // No list means the selection holds more cells than one action may carry.
  if (!cells) return CommandOutcome::shown(refusal_status(what, RefusalReason::TooManyCells));
  // An empty selection dispatches nothing but still answers the status line.
  if (!cells->empty()) {
    std::vector<FormatEntry> entries;
    entries.reserve(cells->size());
    for (const CellCoord& cell : *cells) entries.push_back({cell.col, cell.row, format});
    const QuilloAction action = new_set_formats_action(context.projection.active_sheet(),
                                                       context.active_sheet_id(), entries);
    if (auto refusal = context.refusal_of(action, what)) {
      return CommandOutcome::shown(std::move(*refusal));
    }
    // Only applying a format commits an open edit first; clearing leaves the edit open. Validation
    // runs before this step, so a refused format never commits the edit.
    if (!clear) {
      if (auto committed = context.commit_open_edit(); !committed) {
        return CommandOutcome::shown(std::move(committed.error()));
      }
    }
    if (auto done = context.dispatch(action, what); !done) {
      return CommandOutcome::shown(std::move(done.error()));
    }
    context.refresh();
  }
  return CommandOutcome::shown(
      clear ? fmt::format("Cleared format on {}", grid.selection().selection_text())
            : fmt::format("Applied {} to {}", number_format_label(format),
                          grid.selection().selection_text()));
}

CommandOutcome run_autosum(CommandContext& context) {
  const std::uint32_t col = context.grid.selection().active().col;
  const std::uint32_t row = context.grid.selection().active().row;
  // Row 0 has no row above it to sum.
  if (row == 0) return CommandOutcome::shown("Nothing above to sum");
  // The run is read from what the grid shows, so an edit in progress counts.
  if (auto committed = context.commit_open_edit(); !committed) {
    return CommandOutcome::shown(std::move(committed.error()));
  }
  const auto start = autosum_start(context.grid);
  if (!start) return CommandOutcome::shown("No numeric run above");
  // The sum covers the run from its start down to the row just above the active cell. For example,
  // active row 10 with a run starting at row 3 spans rows 3..9 of the same column.
  const std::string formula = autosum_formula(col, *start, row - 1);
  const QuilloAction action =
      new_set_cell_action(context.projection.active_sheet(), context.active_sheet_id(), col, row,
                          formula, std::nullopt);
  if (auto done = context.dispatch(action, "AutoSum"); !done) {
    return CommandOutcome::shown(std::move(done.error()));
  }
  context.refresh();
  return CommandOutcome::shown(fmt::format("Inserted {}", formula));
}

}  // namespace quillo
