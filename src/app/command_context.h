#pragma once
// What a command is lent for one run: the document and the application's parts it reads or
// writes, with the steps commands share (refresh, committing an open edit, dispatching with a
// refusal). A command is a free function over a context that answers a CommandOutcome; the
// application applies the outcome in one place, which also requests the redraw.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_types.h"
#include "actions/action_validation.h"
#include "actions/typed_dispatch.h"
#include "app/interchange_jobs.h"
#include "app/operation_lifecycle.h"
#include "app/remembered_copy.h"
#include "app/workbook_projection.h"
#include "app/workbook_search.h"
#include "grid/grid_view.h"
#include "grid/ui_metrics.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/command_palette.h"
#include "shell/chrome_layout.h"
#include "shell/shell_popups.h"

namespace quillo {

// The popup a command changed, laid out again when its outcome is applied.
enum class PopupLayout : std::uint8_t { None, OpenPopup, TabMenu };

struct CommandOutcome {
  // The status line's next message; none leaves the line as it was.
  std::optional<std::string> status;
  // Why the command was refused, for callers that hand the reason on (the operation
  // lifecycle); the status then says it as "{what} refused: {reason}".
  std::optional<std::string> refusal;
  PopupLayout layout = PopupLayout::None;
  // False only when the command found nothing to do.
  bool redraw = true;

  static CommandOutcome shown(std::string status) {
    return CommandOutcome{.status = std::move(status)};
  }
  static CommandOutcome done() { return CommandOutcome{}; }
  static CommandOutcome nothing() { return CommandOutcome{.redraw = false}; }
};

struct CommandContext {
  zarn::crdt::Document& doc;
  GridView& grid;
  WorkbookProjection& projection;
  WorkbookSearchProvider& search;
  TypedDispatchState& dispatch_state;
  ShellPopups& popups;
  // The last copy or cut; a paste takes it and gives it back when it may be pasted again.
  std::optional<RememberedCopy>& remembered_copy;
  InterchangeJobs& interchange;
  const OperationLifecycle& operations;
  const ChromeLayout& chrome;
  const UiMetrics& metrics;
  zarn::ui::widget::command_palette::CommandPalette& palette;

  // Brings the projection, the search catalogue and the grid up to date with the document;
  // false when neither the heads nor the active sheet changed since the last refresh.
  bool refresh();
  // The identity of the active sheet, empty when the document has no such sheet.
  std::string active_sheet_id() const;
  // Dispatches a SetCells action, remembering which sheet it wrote for the next refresh.
  ActionCheck dispatch_cell_writes(const QuilloAction& action);
  // One SetCells action of the edits on the active sheet, then a refresh; nothing for an empty
  // list. A refused edit of one cell's text (the in-cell editor's commit) is opened again on
  // that cell with its text.
  ActionCheck write_cell_inputs(std::vector<GridEdit> edits);
  // Commits an open in-cell edit, as every move of the active cell or sheet does first; a
  // refusal answers the status "Edit refused: {reason}", the editor open again.
  std::expected<void, std::string> commit_open_edit();
  // "{what} refused: {reason}" when the document would refuse `action`, else nothing.
  std::optional<std::string> refusal_of(const QuilloAction& action, std::string_view what) const;
  // Dispatches; a refusal answers "{what} refused: {reason}".
  std::expected<void, std::string> dispatch(const QuilloAction& action, std::string_view what);
};

// Why no import or export may start now, if something is in the way.
std::optional<std::string> interchange_refusal(const OperationLifecycle& operations,
                                               const InterchangeJobs& interchange);

}  // namespace quillo
