// The sheet tabs' menu and its items, and the rename editor over a tab.

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <variant>

#include "actions/action_constructors.h"
#include "app/tab_menu_commands.h"
#include "doc/doc_sheets.h"
#include "model/unicode.h"

namespace quillo {
namespace {

constexpr std::string_view kRenameEditorId = "sheet_tab_rename";

// The editor opens already editing, holding the given text at size 14.
TabRename rename_editor(std::string_view text, std::uint32_t sheet, const Rect& rect) {
  TabRename rename{
      zarn::ui::widget::editable_label::EditableLabel(text, std::string(kRenameEditorId)), sheet,
      rect};
  rename.label.set_text_size(14.0f);
  rename.label.begin_edit();
  return rename;
}

}  // namespace

// Opening the menu drops any rename editor still open over a tab.
CommandOutcome open_tab_menu(CommandContext& context, std::uint32_t sheet) {
  context.popups.open_tab_menu(sheet);
  context.popups.tab_rename().reset();
  return CommandOutcome{.layout = PopupLayout::TabMenu};
}

// Lists sheet identities without the one at `skip`, then takes the one at `at` as before and the
// one at at - 1 as after. With A, B, C and sheet 0 moving to 1, the list is B, C, giving before C
// and after B; at 0 there is no after.
std::pair<std::optional<std::string>, std::optional<std::string>> neighbour_sheet_ids(
    const WorkbookProjection& projection, std::size_t at, std::optional<std::size_t> skip) {
  std::vector<const std::string*> ids;
  const auto& sheets = projection.projected_sheets();
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (skip != i) ids.push_back(&sheets[i].identity);
  }
  std::optional<std::string> before;
  std::optional<std::string> after;
  if (at < ids.size()) before = *ids[at];
  // Tested first so at - 1 never wraps below zero.
  if (at >= 1 && at - 1 < ids.size()) after = *ids[at - 1];
  return {std::move(before), std::move(after)};
}

CommandOutcome apply_tab_menu_item(CommandContext& context, std::uint32_t sheet, TabMenuCode code,
                                   std::uint32_t value) {
  const zarn::crdt::Document& doc = context.doc;
  WorkbookProjection& projection = context.projection;
  const std::size_t count = doc_sheet_count(doc);
  // Empty when the document has no sheet at this index.
  const std::string identity = doc_sheet_identity(doc, sheet).value_or(std::string());
  // Checked before an open edit is committed, so a refusal leaves the editor as it was.
  auto run = [&](const QuilloAction& action,
                 std::string_view what) -> std::expected<void, std::string> {
    if (auto refusal = context.refusal_of(action, what)) {
      return std::unexpected(std::move(*refusal));
    }
    if (auto committed = context.commit_open_edit(); !committed) return committed;
    return context.dispatch(action, what);
  };

  switch (code) {
    // The name is empty when the index is past the projected names; the editor sits over the tab's
    // rename rectangle.
    case TabMenuCode::Rename: {
      const auto& names = projection.sheet_names();
      const std::string name = sheet < names.size() ? names[sheet] : std::string();
      context.popups.close_menus();
      context.popups.tab_rename() =
          rename_editor(name, sheet, context.chrome.tab_rename_rect(sheet, context.metrics));
      return CommandOutcome::done();
    }
    case TabMenuCode::Duplicate: {
      // An index past the sheet count is ignored without a message.
      if (sheet >= count) return CommandOutcome::done();
      if (auto done = run(new_duplicate_sheet_action(sheet, identity), "Duplicate"); !done) {
        return CommandOutcome::shown(std::move(done.error()));
      }
      // The position just after the source becomes active, with the cursor at the first cell.
      projection.set_active_sheet(std::size_t{sheet} + 1);
      context.grid.select_cell(0, 0);
      context.refresh();
      return CommandOutcome::shown("Duplicated sheet");
    }
    case TabMenuCode::InsertSheet: {
      // Clamped to the count, so inserting after the last of three sheets gives position 3, the
      // end.
      const std::size_t at = std::min(std::size_t{sheet} + 1, count);
      auto [before, after] = neighbour_sheet_ids(projection, at, std::nullopt);
      // Saturates rather than overflowing; with three sheets the new name is "Sheet4".
      const std::size_t number =
          count == std::numeric_limits<std::size_t>::max() ? count : count + 1;
      if (auto done = run(new_insert_sheet_action(at, std::move(before), std::move(after),
                                                  fmt::format("Sheet{}", number)),
                          "Insert sheet");
          !done) {
        return CommandOutcome::shown(std::move(done.error()));
      }
      projection.set_active_sheet(at);
      context.grid.select_cell(0, 0);
      context.refresh();
      return CommandOutcome::shown("Inserted sheet");
    }
    case TabMenuCode::MoveLeft:
    case TabMenuCode::MoveRight: {
      const bool left = code == TabMenuCode::MoveLeft;
      // The first sheet cannot move left nor the last move right; either is ignored.
      if (left ? sheet == 0 : std::size_t{sheet} + 1 >= count) return CommandOutcome::done();
      const std::size_t to = left ? sheet - 1 : std::size_t{sheet} + 1;
      // The moving sheet is left out, so its neighbours are those at its target.
      auto [before, after] = neighbour_sheet_ids(projection, to, sheet);
      if (auto done =
              run(action::MoveSheet{sheet, identity, to, std::move(before), std::move(after)},
                  "Move sheet");
          !done) {
        return CommandOutcome::shown(std::move(done.error()));
      }
      projection.set_active_sheet(to);
      context.refresh();
      return CommandOutcome::shown(left ? "Moved sheet left" : "Moved sheet right");
    }
    case TabMenuCode::Delete: {
      // Refused before any action is built, so the last sheet is never dispatched for deletion.
      if (count < 2) return CommandOutcome::shown("A workbook keeps at least one sheet");
      if (auto done = run(action::DeleteSheet{sheet, identity}, "Delete sheet"); !done) {
        return CommandOutcome::shown(std::move(done.error()));
      }
      const std::size_t remaining = doc_sheet_count(doc);
      // A dispatch that left the count unchanged changes neither the active sheet nor the
      // selection.
      if (remaining >= count) return CommandOutcome::done();
      std::size_t active = projection.active_sheet();
      // Deleting a sheet before the active one shifts it down; with three sheets, active 2,
      // deleting sheet 0 gives 1, and deleting sheet 2 clamps to remaining - 1, also 1.
      if (sheet < active) --active;
      projection.set_active_sheet(std::min(active, remaining - 1));
      context.grid.select_cell(0, 0);
      context.refresh();
      return CommandOutcome::shown("Deleted sheet");
    }
    case TabMenuCode::ClearColour:
    case TabMenuCode::SetColour: {
      const bool set = code == TabMenuCode::SetColour;
      // The colour value is sent only by SetColour; ClearColour sends none.
      const QuilloAction action{
          action::SetSheetColor{sheet, identity, set ? std::optional(value) : std::nullopt}};
      // Dispatched directly, with no refusal check and no commit of an open edit.
      if (auto done = context.dispatch(action, "Tab colour"); !done) {
        return CommandOutcome::shown(std::move(done.error()));
      }
      context.refresh();
      return CommandOutcome::shown(set ? "Set tab colour" : "Cleared tab colour");
    }
  }
  return CommandOutcome::done();
}

CommandOutcome settle_tab_rename(CommandContext& context) {
  auto& rename = context.popups.tab_rename();
  if (!rename) return CommandOutcome::nothing();
  auto outcome = rename->label.take_outcome();
  // While the label is still editing there is no outcome, and the editor stays open.
  if (std::holds_alternative<std::monostate>(outcome)) return CommandOutcome::nothing();
  const TabRename closed = std::move(*rename);
  rename.reset();
  const auto* committed = std::get_if<zarn::ui::widget::editable_label::Committed>(&outcome);
  // Any outcome other than a commit closes the editor without renaming.
  if (!committed) return CommandOutcome::done();
  // Trimmed here, so a blank name closes the editor and nothing is renamed; the untrimmed text is
  // kept for reopening.
  const std::string name(trim_white_space(committed->text));
  if (name.empty()) return CommandOutcome::done();
  const auto& names = context.projection.sheet_names();
  // A name equal to the current one closes the editor without a dispatch.
  if (closed.sheet < names.size() && names[closed.sheet] == name) return CommandOutcome::done();
  const std::string identity =
      doc_sheet_identity(context.doc, closed.sheet).value_or(std::string());
  if (auto done = context.dispatch(new_rename_sheet_action(closed.sheet, identity, name), "Rename");
      !done) {
    // The typed name stays in the editor to be corrected.
    rename = rename_editor(committed->text, closed.sheet, closed.rect);
    return CommandOutcome::shown(std::move(done.error()));
  }
  context.refresh();
  return CommandOutcome::shown(fmt::format("Renamed sheet to {}", name));
}

}  // namespace quillo
