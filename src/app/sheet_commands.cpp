// Changing the active sheet: switching to another one, or appending a new one.

#include "app/sheet_commands.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "actions/action_constructors.h"
#include "doc/doc_sheets.h"

namespace quillo {

CommandOutcome switch_to_sheet(CommandContext& context, std::size_t index) {
  // An open edit belongs to the sheet being left; a refused one stays open here, and so does
  // the sheet.
  if (auto committed = context.commit_open_edit(); !committed) {
    return CommandOutcome::shown(std::move(committed.error()));
  }
  const std::size_t count = doc_sheet_count(context.doc);
  context.projection.set_active_sheet(count == 0 ? 0 : std::min(index, count - 1));
  context.grid.select_cell(0, 0);
  // With unchanged heads the refresh re-reads the active sheet alone.
  context.refresh();
  const auto& names = context.projection.sheet_names();
  return CommandOutcome::shown(index < names.size() ? fmt::format("Sheet: {}", names[index])
                                                    : std::string());
}

CommandOutcome add_sheet(CommandContext& context) {
  const std::size_t count = doc_sheet_count(context.doc);
  const std::size_t number = count == std::numeric_limits<std::size_t>::max() ? count : count + 1;
  const QuilloAction action = new_add_sheet_action(fmt::format("Sheet{}", number));
  if (auto refusal = context.refusal_of(action, "New sheet")) {
    return CommandOutcome::shown(std::move(*refusal));
  }
  // An open edit belongs to the sheet being left.
  if (auto committed = context.commit_open_edit(); !committed) {
    return CommandOutcome::shown(std::move(committed.error()));
  }
  if (auto done = context.dispatch(action, "New sheet"); !done) {
    return CommandOutcome::shown(std::move(done.error()));
  }
  context.projection.set_active_sheet(count);
  context.grid.select_cell(0, 0);
  context.refresh();
  return CommandOutcome::shown("Added sheet");
}

}  // namespace quillo
