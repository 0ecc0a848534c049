// A finished fill-handle drag becomes one cell-writing action through the fill engine.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "actions/action_constructors.h"
#include "actions/action_validation.h"
#include "app/cell_write_entry.h"
#include "app/fill_commands.h"
#include "app/fill_sources.h"
#include "app/refusal.h"
#include "doc/doc_sheets.h"
#include "fill/fill_series.h"

namespace quillo {
namespace {

// Counts the inclusive span first..last in 64 bits, so 0..4294967295 gives 4294967296 without
// wrapping. Reversed bounds, where last is below first, give 0.
std::uint64_t span_length(std::uint32_t first, std::uint32_t last) {
  return last < first ? 0 : std::uint64_t{last} - first + 1;
}

}  // namespace

// A target that starts below the source's last row fills down; any other target fills right. lines
// is the number of parallel series (the source columns when filling down), sources is the cells
// each series starts from, and count is the cells each series writes. Each series is read from the
// grid, extended by fill_series and written in order from the target's first row or column.
CommandOutcome finish_fill_drag(CommandContext& context) {
  GridView& grid = context.grid;
  const std::optional<FillRequest> request = grid.take_fill_request();
  if (!request) return CommandOutcome::nothing();
  const CellBounds& s = request->source;
  const CellBounds& t = request->target;
  const bool down = t.first_row > s.last_row;
  const std::uint64_t lines =
      down ? span_length(s.first_col, s.last_col) : span_length(s.first_row, s.last_row);
  const std::uint64_t sources =
      down ? span_length(s.first_row, s.last_row) : span_length(s.first_col, s.last_col);
  const std::uint64_t count =
      down ? span_length(t.first_row, t.last_row) : span_length(t.first_col, t.last_col);
  // An empty source or target span leaves nothing to write, so no action is built.
  if (lines == 0 || count == 0) return CommandOutcome::nothing();
  // Both sides are bounded before anything is read: a whole-column source or a long drag
  // would otherwise list a million cells for an action that cannot carry them.
  if (lines * count > kMaxCellsPerAction || lines * sources > kMaxCellsPerAction) {
    return CommandOutcome::shown(refusal_status("Fill", RefusalReason::TooManyCells));
  }

  std::vector<CellInputEntry> writes;
  // The check above bounds this product by kMaxCellsPerAction, so the cast and the reservation
  // stay bounded.
  writes.reserve(static_cast<std::size_t>(lines * count));
  for (std::uint64_t line = 0; line < lines; ++line) {
    if (down) {
      const std::uint32_t col = saturating_add(s.first_col, line);
      const auto block = collect_fill_sources_down(grid, col, s.first_row, s.last_row);
      auto cells = fill_series(block, static_cast<std::size_t>(count), 0, 1);
      for (std::size_t k = 0; k < cells.size(); ++k) {
        // The k-th generated cell lands k rows below the target's first row, in the same column.
        // For example, source rows 2..4 and target rows 5..9 put cells[0] in row 5 and cells[4] in
        // row 9.
        writes.push_back({col, saturating_add(t.first_row, k), std::move(cells[k].raw),
                          written_format(cells[k].format)});
      }
    } else {
      const std::uint32_t row = saturating_add(s.first_row, line);
      const auto block = collect_fill_sources_right(grid, row, s.first_col, s.last_col);
      auto cells = fill_series(block, static_cast<std::size_t>(count), 1, 0);
      for (std::size_t k = 0; k < cells.size(); ++k) {
        writes.push_back({saturating_add(t.first_col, k), row, std::move(cells[k].raw),
                          written_format(cells[k].format)});
      }
    }
  }
  if (writes.empty()) return CommandOutcome::nothing();

  const QuilloAction action = new_set_cells_action(context.projection.active_sheet(),
                                                   context.active_sheet_id(), std::move(writes));
  // A refused fill leaves the selection alone rather than showing cells as filled.
  if (auto refusal = context.refusal_of(action, "Fill")) {
    return CommandOutcome::shown(std::move(*refusal));
  }
  context.dispatch_cell_writes(action);
  context.refresh();
  // The new selection covers source and target together. A source of rows 0..2 in column 0 dragged
  // over rows 3..9 selects rows 0..9 of that column, and the status then names that selection.
  grid.select_cell_range(s.first_col, s.first_row, t.last_col, t.last_row);
  return CommandOutcome::shown(fmt::format("Filled {}", grid.selection().selection_text()));
}

}  // namespace quillo
