/*
 * Implements the shared command steps over the borrowed document and application parts. refresh
 * brings three things up to date with the document, in order: the projection first, then the
 * search catalogue (a whole rebuild or a per-cell update), then the grid (patched in place or
 * handed a new sheet). Cell edits go through one path. write_cell_inputs turns typed texts into
 * raw inputs with optional formats, dispatches them as a single SetCells action and then
 * refreshes, and commit_open_edit feeds it whatever the in-cell editor hands back. refusal_of only
 * validates, while dispatch invokes; both phrase a refusal through refusal_status.
 */
#include "app/command_context.h"

#include <utility>

#include "actions/action_constructors.h"
#include "app/refusal.h"
#include "doc/doc_sheets.h"
#include "grid/grid_editor.h"
#include "model/cell_input.h"

namespace quillo {

bool CommandContext::refresh() {
  // A re-index that has not run yet shares the projected cells it reads. Taken back, the
  // refresh writes them in place instead of copying a whole sheet for it, and it is given
  // again from the sheets as they now are.
  const bool reindex = search.catalog->withdraw_waiting_batch();
  // Answers nothing when the projection found no change since the last refresh.
  auto refreshed = projection.refresh(doc);
  if (!refreshed) {
    // A withdrawn batch is given back even when nothing changed, so the pending re-index is not
    // lost.
    if (reindex) update_search_catalog(search, projection.projected_sheets());
    return false;
  }
  // A withdrawn re-index rebuilds the whole catalogue, which already covers any per-cell search
  // changes, so those are not applied as well.
  if (reindex) {
    update_search_catalog(search, projection.projected_sheets());
  } else if (refreshed->search_changes) {
    update_search_cells(search, std::move(*refreshed->search_changes),
                        projection.projected_sheets());
  } else if (refreshed->workbook_reprojected) {
    update_search_catalog(search, projection.projected_sheets());
  }
  // Patching in place applies only when the grid still shows the very store the projection
  // refreshed, compared by address; otherwise the grid takes the refreshed cells whole.
  if (refreshed->patched_cells && &grid.cells().store() == refreshed->cells.get()) {
    grid.cells_changed(*refreshed->patched_cells);
  } else {
    grid.show_sheet(std::move(refreshed->cells));
  }
  return true;
}

std::string CommandContext::active_sheet_id() const {
  return doc_sheet_identity(doc, projection.active_sheet()).value_or(std::string());
}

ActionCheck CommandContext::dispatch_cell_writes(const QuilloAction& action) {
  return projection.dispatch_cell_writes(dispatch_state, doc, action);
}

ActionCheck CommandContext::write_cell_inputs(std::vector<GridEdit> edits) {
  // An empty list dispatches nothing and skips the refresh.
  if (edits.empty()) return {};
  const Currency currency = projection.currency();
  std::vector<CellInputEntry> entries;
  entries.reserve(edits.size());
  for (auto& edit : edits) {
    // An empty text clears the input and keeps the cell's format.
    if (edit.text.empty()) {
      entries.push_back({edit.col, edit.row, std::string(), std::nullopt});
      continue;
    }
    // Only a parsed format other than General is sent; a General result goes as no format, the
    // same as an empty text.
    CellInput parsed = parse_cell_input(edit.text, currency);
    std::optional<NumberFormat> format;
    if (parsed.format.kind != FormatKind::General) format = parsed.format;
    entries.push_back({edit.col, edit.row, std::move(parsed.raw), format});
  }
  const QuilloAction action =
      new_set_cells_action(projection.active_sheet(), active_sheet_id(), std::move(entries));
  ActionCheck applied = dispatch_cell_writes(action);
  // Runs whether the action was applied or refused, so the grid always matches the document
  // afterwards.
  refresh();
  // Only the editor's commit hands back one cell with text: the typed text must not vanish.
  if (!applied && edits.size() == 1 && !edits.front().text.empty()) {
    GridEdit& edit = edits.front();
    grid.select_cell(edit.col, edit.row);
    begin_edit(grid, std::move(edit.text));
  }
  return applied;
}

std::expected<void, std::string> CommandContext::commit_open_edit() {
  std::vector<GridEdit> edits;
  commit_editor(grid, edits);
  if (const auto written = write_cell_inputs(std::move(edits)); !written) {
    return std::unexpected(refusal_status("Edit", written.error()));
  }
  return {};
}

std::optional<std::string> CommandContext::refusal_of(const QuilloAction& action,
                                                      std::string_view what) const {
  // Only validates against the document; nothing is dispatched or changed.
  const auto check = validate_quillo_action(action, doc);
  if (check) return std::nullopt;
  return refusal_status(what, check.error());
}

std::expected<void, std::string> CommandContext::dispatch(const QuilloAction& action,
                                                          std::string_view what) {
  const auto done = quillo_action_invocation(dispatch_state, doc, action);
  if (done) return {};
  return std::unexpected(refusal_status(what, done.error()));
}

std::optional<std::string> interchange_refusal(const OperationLifecycle& operations,
                                               const InterchangeJobs& interchange) {
  // Either an operation holding I/O or a busy interchange job blocks a new import or export.
  if (operations.holds_io() || interchange.busy()) {
    return std::string("a spreadsheet import or export is already in progress");
  }
  return std::nullopt;
}

}  // namespace quillo
