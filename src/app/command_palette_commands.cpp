// Opening the command palette on the actions of the current selection and workbook.

#include "app/command_palette_commands.h"

#include <utility>

#include "app/action_resources.h"
#include "app/palette_entries.h"
#include "app/selection_actions.h"
#include "model/cell_address.h"

namespace quillo {

CommandOutcome open_command_palette(CommandContext& context) {
  // The palette is modal: no other popup stays open beneath it.
  context.popups.close_all();

  const CellCoord active = context.grid.selection().active();
  const std::string name = format_cell_address(active.col, active.row);
  auto& palette = context.palette;
  palette.clear();
  // Built afresh so the entries follow the selection at this moment.
  const auto flat = zarn::actions::flatten(
      build_resource_tree(selection_actions(context.grid, context.projection), context.doc));
  for (auto& entry : palette_entries(flat, name)) palette.push(std::move(entry));
  palette.open();
  return CommandOutcome::done();
}

bool prompt_resource_edit(CommandContext& context, std::string_view address, std::string preset) {
  const auto flat = zarn::actions::flatten(
      build_resource_tree(selection_actions(context.grid, context.projection), context.doc));
  const auto entry = find_edit_flat_action(flat, address);
  if (!entry) return false;
  context.popups.close_all();
  context.palette.open_action_argument(
      zarn::ui::widget::command_palette::CommandEntry::from_flat_action(*entry), std::move(preset));
  return true;
}

}  // namespace quillo
