// Text still being typed when the program is asked to end is kept as Return would keep it, so
// that the close's wait for the save covers it too.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/tab_menu_commands.h"
#include "model/cell_address.h"

namespace quillo {

std::optional<std::string> QuilloApp::commit_typed_text(zarn::ui::state::State& state) {
  Document& doc = state.doc();
  std::vector<std::string> refused;
  if (auto& rename = popups_.tab_rename()) {
    const std::uint32_t sheet = rename->sheet;
    rename->label.commit();
    const CommandOutcome outcome = run(doc, settle_tab_rename);
    // A refused name is put back into an editor of its own.
    if (popups_.tab_rename() && outcome.status) {
      const auto& names = projection_.sheet_names();
      const std::string name = sheet < names.size() ? names[sheet] : fmt::format("{}", sheet + 1);
      refused.push_back(
          fmt::format("the name typed for sheet {} was not kept: {}", name, *outcome.status));
    }
  }
  if (const CellEditor* editor = grid_.editor()) {
    const CellCoord cell = editor->cell();
    if (!commit_open_edit(doc)) {
      refused.push_back(fmt::format("the text typed into {} was not saved: {}",
                                    format_cell_address(cell.col, cell.row), status_.message()));
    }
  }
  if (refused.empty()) return std::nullopt;
  return fmt::format("{}", fmt::join(refused, "; "));
}

}  // namespace quillo
