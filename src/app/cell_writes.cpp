// The shell's common write path: committed cell texts become one SetCells action.

#include <utility>

#include "actions/action_constructors.h"
#include "app/app.h"
#include "doc/doc_sheets.h"
#include "model/cell_input.h"

namespace quillo {

void QuilloApp::write_cell_inputs(Document& doc, std::vector<GridEdit> edits) {
  if (edits.empty()) return;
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
  std::string sheet_id = doc_sheet_identity(doc, active_sheet).value_or(std::string());
  const QuilloAction action = new_set_cells_action(active_sheet, sheet_id, std::move(entries));
  dispatch_cell_writes(doc, action);
  refresh_after_change(doc);
}

void QuilloApp::dispatch_cell_writes(Document& doc, const QuilloAction& action) {
  Heads before = doc.heads();
  const bool projection_current = workbook_heads && *workbook_heads == before;
  dispatch_quillo_action(dispatch_state, doc, action);
  Heads after = doc.heads();
  edit_hint.reset();
  if (!projection_current || after == before) return;
  // The action writes the sheet its identity names, wherever that sheet now stands.
  const auto* cells = action.get_if<QuilloAction::SetCells>();
  if (cells == nullptr) return;
  if (const auto index = doc_resolve_sheet_identity(doc, cells->sheet_id)) {
    edit_hint = SheetEditHint{std::move(before), std::move(after), *index, cells->cells};
  }
}

}  // namespace quillo
