// Opening the command palette on the actions of the current selection and workbook.

#include "app/action_resources.h"
#include "app/app.h"
#include "app/palette_entries.h"
#include "model/cell_address.h"

namespace quillo {

void QuilloApp::open_command_palette(Document& doc) {
  // The palette is modal: no other popup stays open beneath it.
  popups_.close_all();

  const std::string name =
      format_cell_address(grid.selection().active().col, grid.selection().active().row);
  palette.clear();
  // Built afresh so the entries follow the selection at this moment.
  const auto flat = zarn::actions::flatten(build_resource_tree(selection_actions(), doc));
  for (auto& entry : palette_entries(flat, name)) palette.push(std::move(entry));
  palette.open();
  redraw_requested_ = true;
}

}  // namespace quillo
