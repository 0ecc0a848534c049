// Fill down and fill right from the keyboard: the selection's first row or column copied over
// the rest of it as one action, without the series engine.

#include <fmt/format.h>

#include "app/fill_commands.h"
#include "app/fill_copy_writes.h"

namespace quillo {
namespace {

// The writes of the selection's first row or column, dispatched as one.
CommandOutcome fill_from_edge(CommandContext& context, bool down) {
  const GridView& grid = context.grid;
  const CellBounds b = grid.selection().selection_bounds();
  if (down ? b.last_row <= b.first_row : b.last_col <= b.first_col) {
    return CommandOutcome::shown(down ? "Select two or more rows to fill down"
                                      : "Select two or more columns to fill right");
  }
  // One past what an action may carry, so an oversized fill is refused rather than listed.
  const std::size_t cap = kMaxCellsPerAction + 1;
  std::vector<CellWrite> writes =
      down ? fill_down_writes(grid, b, cap) : fill_right_writes(grid, b, cap);
  const QuilloAction action{action::SetCells{context.projection.active_sheet(),
                                             context.active_sheet_id(), std::move(writes)}};
  if (auto refusal = context.refusal_of(action, "Fill")) {
    return CommandOutcome::shown(std::move(*refusal));
  }
  if (auto committed = context.commit_open_edit(); !committed) {
    return CommandOutcome::shown(std::move(committed.error()));
  }
  if (!context.dispatch_cell_writes(action)) return CommandOutcome::done();
  context.refresh();
  return CommandOutcome::shown(fmt::format("{} {}", down ? "Filled down" : "Filled right",
                                           grid.selection().selection_text()));
}

}  // namespace

CommandOutcome fill_down(CommandContext& context) {
  return fill_from_edge(context, true);
}

CommandOutcome fill_right(CommandContext& context) {
  return fill_from_edge(context, false);
}

}  // namespace quillo
