// The shell's refresh after the document may have changed, and its own cell writes.

#include <utility>

#include "actions/action_constructors.h"
#include "app/app.h"
#include "app/refusal.h"
#include "doc/doc_sheets.h"
#include "grid/grid_editor.h"
#include "model/cell_input.h"

namespace quillo {

void QuilloApp::refresh_after_change(Document& doc) {
  auto refreshed = projection_.refresh(doc);
  if (!refreshed) return;
  if (refreshed->search_changes) {
    update_search_cells(search_, std::move(*refreshed->search_changes),
                        projection_.projected_sheets());
  } else if (refreshed->workbook_reprojected) {
    update_search_catalog(search_, projection_.projected_sheets());
  }
  if (refreshed->patched_cells) {
    grid.patch_sheet_data(*refreshed->patched_cells, projection_.active_cells());
  } else {
    grid.set_sheet_data(std::move(refreshed->raw_inputs), std::move(refreshed->formats),
                        std::move(refreshed->values));
  }
  redraw_requested_ = true;
}

NumberFormat QuilloApp::active_cell_format() const {
  return projection_.cell_format(grid.selection().active());
}

ActionCheck QuilloApp::write_cell_inputs(Document& doc, std::vector<GridEdit> edits) {
  if (edits.empty()) return {};
  const Currency currency = active_style_byte();
  std::vector<CellInputEntry> entries;
  entries.reserve(edits.size());
  for (auto& edit : edits) {
    // An empty text clears the input and keeps the cell's format.
    if (edit.text.empty()) {
      entries.push_back({edit.col, edit.row, std::string(), std::nullopt});
      continue;
    }
    CellInput parsed = parse_cell_input(edit.text, currency);
    std::optional<NumberFormat> format;
    if (parsed.format.kind != FormatKind::General) format = parsed.format;
    entries.push_back({edit.col, edit.row, std::move(parsed.raw), format});
  }
  const std::size_t sheet = projection_.active_sheet();
  std::string sheet_id = doc_sheet_identity(doc, sheet).value_or(std::string());
  const QuilloAction action = new_set_cells_action(sheet, sheet_id, std::move(entries));
  ActionCheck applied = dispatch_cell_writes(doc, action);
  refresh_after_change(doc);
  if (!applied) {
    status_.show(refusal_status("Edit", applied.error()));
    // Only the editor's commit hands back one cell with text: the typed text must not vanish.
    if (edits.size() == 1 && !edits.front().text.empty()) {
      GridEdit& edit = edits.front();
      grid.select_cell(edit.col, edit.row);
      begin_edit(grid, std::move(edit.text));
    }
  }
  return applied;
}

ActionCheck QuilloApp::dispatch_cell_writes(Document& doc, const QuilloAction& action) {
  return projection_.dispatch_cell_writes(dispatch_state_, doc, action);
}

}  // namespace quillo
