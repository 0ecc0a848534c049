// Fill down and fill right from the keyboard: the selection's first row or column copied over
// the rest of it as one action, without the series engine.

#include <fmt/format.h>

#include "actions/action_validation.h"
#include "app/app.h"
#include "app/fill_copy_writes.h"
#include "doc/doc_sheets.h"

namespace quillo {

void QuilloApp::fill_down(Document& doc) {
  fill_from_edge(doc, true);
}

void QuilloApp::fill_right(Document& doc) {
  fill_from_edge(doc, false);
}

void QuilloApp::fill_from_edge(Document& doc, bool down) {
  redraw_requested_ = true;
  const CellBounds b = grid.selection().selection_bounds();
  if (down ? b.last_row <= b.first_row : b.last_col <= b.first_col) {
    status_.show(down ? "Select two or more rows to fill down"
                      : "Select two or more columns to fill right");
    return;
  }
  // One past what an action may carry, so an oversized fill is refused rather than listed.
  const std::size_t cap = kMaxCellsPerAction + 1;
  std::vector<CellWrite> writes =
      down ? fill_down_writes(grid, b, cap) : fill_right_writes(grid, b, cap);
  const std::size_t sheet = projection_.active_sheet();
  const QuilloAction action{action::SetCells{
      sheet, doc_sheet_identity(doc, sheet).value_or(std::string()), std::move(writes)}};
  if (refuse_if_invalid(doc, action, "Fill")) return;
  if (!commit_open_edit(doc)) return;
  if (!dispatch_cell_writes(doc, action)) return;
  refresh_after_change(doc);
  status_.show(fmt::format("{} {}", down ? "Filled down" : "Filled right",
                           grid.selection().selection_text()));
}

}  // namespace quillo
