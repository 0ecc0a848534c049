// The sheet tabs' menu and its items, and the rename editor over a tab.

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <variant>

#include "actions/action_constructors.h"
#include "app/app.h"
#include "doc/doc_sheets.h"
#include "model/unicode.h"

namespace quillo {
namespace {

constexpr std::string_view kRenameEditorId = "sheet_tab_rename";

TabRename rename_editor(std::string_view text, std::uint32_t sheet, const Rect& rect) {
  TabRename rename{
      zarn::ui::widget::editable_label::EditableLabel(text, std::string(kRenameEditorId)), sheet,
      rect};
  rename.label.set_text_size(14.0f);
  rename.label.begin_edit();
  return rename;
}

}  // namespace

void QuilloApp::open_tab_menu(std::uint32_t sheet) {
  popups_.open_tab_menu(sheet);
  popups_.tab_rename().reset();
  layout_tab_menu();
  redraw_requested_ = true;
}

void QuilloApp::layout_tab_menu() {
  chrome_.layout_tab_menu(layout_input());
}

Rect QuilloApp::tab_rename_rect(std::uint32_t sheet) const {
  return chrome_.tab_rename_rect(sheet, metrics_);
}

std::pair<std::optional<std::string>, std::optional<std::string>> QuilloApp::neighbour_sheet_ids(
    std::size_t at, std::optional<std::size_t> skip) const {
  std::vector<const std::string*> ids;
  const auto& sheets = projection_.projected_sheets();
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (skip != i) ids.push_back(&sheets[i].identity);
  }
  std::optional<std::string> before;
  std::optional<std::string> after;
  if (at < ids.size()) before = *ids[at];
  if (at >= 1 && at - 1 < ids.size()) after = *ids[at - 1];
  return {std::move(before), std::move(after)};
}

void QuilloApp::apply_tab_menu_item(Document& doc, std::uint32_t sheet, TabMenuCode code,
                                    std::uint32_t value) {
  redraw_requested_ = true;
  const std::size_t count = doc_sheet_count(doc);
  const std::string identity = doc_sheet_identity(doc, sheet).value_or(std::string());
  // Checked before an open edit is committed, so a refusal leaves the editor as it was.
  auto run = [&](const QuilloAction& action, std::string_view what) {
    if (refuse_if_invalid(doc, action, what)) return false;
    if (!commit_open_edit(doc)) return false;
    return dispatch_or_refuse(doc, action, what);
  };

  switch (code) {
    case TabMenuCode::Rename: {
      const auto& names = projection_.sheet_names();
      const std::string name = sheet < names.size() ? names[sheet] : std::string();
      popups_.close_menus();
      popups_.tab_rename() = rename_editor(name, sheet, tab_rename_rect(sheet));
      return;
    }
    case TabMenuCode::Duplicate: {
      if (sheet >= count) return;
      if (!run(new_duplicate_sheet_action(sheet, identity), "Duplicate")) return;
      projection_.set_active_sheet(std::size_t{sheet} + 1);
      grid.select_cell(0, 0);
      refresh_after_change(doc);
      status_.show("Duplicated sheet");
      return;
    }
    case TabMenuCode::InsertSheet: {
      const std::size_t at = std::min(std::size_t{sheet} + 1, count);
      auto [before, after] = neighbour_sheet_ids(at, std::nullopt);
      const std::size_t number =
          count == std::numeric_limits<std::size_t>::max() ? count : count + 1;
      if (!run(new_insert_sheet_action(at, std::move(before), std::move(after),
                                       fmt::format("Sheet{}", number)),
               "Insert sheet")) {
        return;
      }
      projection_.set_active_sheet(at);
      grid.select_cell(0, 0);
      refresh_after_change(doc);
      status_.show("Inserted sheet");
      return;
    }
    case TabMenuCode::MoveLeft:
    case TabMenuCode::MoveRight: {
      const bool left = code == TabMenuCode::MoveLeft;
      if (left ? sheet == 0 : std::size_t{sheet} + 1 >= count) return;
      const std::size_t to = left ? sheet - 1 : std::size_t{sheet} + 1;
      auto [before, after] = neighbour_sheet_ids(to, sheet);
      if (!run(action::MoveSheet{sheet, identity, to, std::move(before), std::move(after)},
               "Move sheet")) {
        return;
      }
      projection_.set_active_sheet(to);
      refresh_after_change(doc);
      status_.show(left ? "Moved sheet left" : "Moved sheet right");
      return;
    }
    case TabMenuCode::Delete: {
      if (count < 2) {
        status_.show("A workbook keeps at least one sheet");
        return;
      }
      if (!run(action::DeleteSheet{sheet, identity}, "Delete sheet")) return;
      const std::size_t remaining = doc_sheet_count(doc);
      if (remaining >= count) return;
      std::size_t active = projection_.active_sheet();
      if (sheet < active) --active;
      projection_.set_active_sheet(std::min(active, remaining - 1));
      grid.select_cell(0, 0);
      refresh_after_change(doc);
      status_.show("Deleted sheet");
      return;
    }
    case TabMenuCode::ClearColour:
    case TabMenuCode::SetColour: {
      const bool set = code == TabMenuCode::SetColour;
      const QuilloAction action{
          action::SetSheetColor{sheet, identity, set ? std::optional(value) : std::nullopt}};
      if (!dispatch_or_refuse(doc, action, "Tab colour")) return;
      refresh_after_change(doc);
      status_.show(set ? "Set tab colour" : "Cleared tab colour");
      return;
    }
  }
}

void QuilloApp::settle_tab_rename(Document& doc) {
  auto& rename = popups_.tab_rename();
  if (!rename) return;
  auto outcome = rename->label.take_outcome();
  if (std::holds_alternative<std::monostate>(outcome)) return;
  redraw_requested_ = true;
  const TabRename closed = std::move(*rename);
  rename.reset();
  const auto* committed = std::get_if<zarn::ui::widget::editable_label::Committed>(&outcome);
  if (!committed) return;
  const std::string name(trim_white_space(committed->text));
  if (name.empty()) return;
  const auto& names = projection_.sheet_names();
  if (closed.sheet < names.size() && names[closed.sheet] == name) return;
  const std::string identity = doc_sheet_identity(doc, closed.sheet).value_or(std::string());
  if (!dispatch_or_refuse(doc, new_rename_sheet_action(closed.sheet, identity, name), "Rename")) {
    // The typed name stays in the editor to be corrected.
    rename = rename_editor(committed->text, closed.sheet, closed.rect);
    return;
  }
  refresh_after_change(doc);
  status_.show(fmt::format("Renamed sheet to {}", name));
}

}  // namespace quillo
