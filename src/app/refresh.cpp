// The shell's refresh after the document may have changed, its own cell writes, and the one
// place a command's outcome is applied.

#include <utility>

#include "app/app.h"
#include "app/refusal.h"

namespace quillo {

// A fresh bundle of references to the app's own parts plus the given document, built per call so
// each command works on the document it was handed.
CommandContext QuilloApp::command_context(Document& doc) {
  return CommandContext{
      .doc = doc,
      .grid = grid_,
      .projection = projection_,
      .search = search_,
      .dispatch_state = dispatch_state_,
      .popups = popups_,
      .remembered_copy = remembered_copy_,
      .interchange = interchange_,
      .operations = operations_,
      .chrome = chrome_,
      .metrics = metrics_,
      .palette = palette_,
  };
}

// Only ever raises the redraw flag and never clears it, so an outcome without a redraw cannot
// cancel one already requested.
void QuilloApp::apply(const CommandOutcome& outcome) {
  if (outcome.status) status_.show(*outcome.status);
  switch (outcome.layout) {
    case PopupLayout::None:
      break;
    case PopupLayout::OpenPopup:
      layout_open_popup();
      break;
    case PopupLayout::TabMenu:
      chrome_.layout_tab_menu(layout_input());
      break;
  }
  if (outcome.redraw) redraw_requested_ = true;
}

void QuilloApp::refresh_after_change(Document& doc) {
  apply(CommandOutcome{.redraw = command_context(doc).refresh()});
}

// An empty batch returns a default-constructed check without writing or touching the status line.
// A refusal shows as "Edit refused: " followed by the error's display text.
ActionCheck QuilloApp::write_cell_inputs(Document& doc, std::vector<GridEdit> edits) {
  if (edits.empty()) return {};
  ActionCheck applied = command_context(doc).write_cell_inputs(std::move(edits));
  apply(applied ? CommandOutcome::done()
                : CommandOutcome::shown(refusal_status("Edit", applied.error())));
  return applied;
}

// The refusal text comes from the commit itself and is shown unchanged.
bool QuilloApp::commit_open_edit(Document& doc) {
  auto committed = command_context(doc).commit_open_edit();
  apply(committed ? CommandOutcome::done() : CommandOutcome::shown(std::move(committed.error())));
  return committed.has_value();
}

}  // namespace quillo
