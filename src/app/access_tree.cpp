// The accessibility tree of the window, rebuilt on every request from what the shell holds.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "app/app.h"
#include "grid/grid_editor.h"
#include "shell/access_ids.h"
#include "shell/card_access.h"
#include "shell/popup_access.h"
#include "shell/toolbar_access.h"
#include "shell/worksheet_access.h"

namespace quillo {
namespace {

using zarn::ui::a11y::AccessNode;
using zarn::ui::a11y::Role;

// Every node built here carries an id, bounds and focusable = true; the caller adds the
// description, value and focus.
AccessNode focusable_node(Role role, std::string name, std::string_view id, const Rect& bounds) {
  AccessNode node(role, std::move(name));
  node.set_id(id);
  node.bounds = bounds;
  node.focusable = true;
  return node;
}

}  // namespace

// Describes at most one popup, checked in the same order as activation: tab menu, then settings,
// then a toolbar menu that has items.
std::optional<AccessNode> QuilloApp::open_popup_access_node() const {
  const ShellRects& rects = chrome_.rects();
  const ShellHits& hits = chrome_.hits();
  if (const auto sheet = popups_.tab_menu()) {
    const auto& names = projection_.sheet_names();
    // A sheet index beyond the list of names gives an empty name instead of reading out of range.
    const std::string_view name = *sheet < names.size() ? std::string_view(names[*sheet]) : "";
    return tab_menu_access_node(name, hits.tab_menu_items, hits.tab_swatches, rects.tab_menu);
  }
  if (popups_.settings_open()) {
    const WorkbookConventions& chosen = projection_.settings();
    // A convention the workbook has not set shows that group's default value, so each of the three
    // groups always reports a chosen value.
    const std::array<SettingsChoice, 3> choices = {
        SettingsChoice{SettingsGroup::Currency, chosen.currency
                                                    ? static_cast<std::uint8_t>(*chosen.currency)
                                                    : kDefaultCurrencyValue},
        SettingsChoice{SettingsGroup::Date, chosen.date_format
                                                ? static_cast<std::uint8_t>(*chosen.date_format)
                                                : kDefaultDateValue},
        SettingsChoice{SettingsGroup::Clock, chosen.time_format
                                                 ? static_cast<std::uint8_t>(*chosen.time_format)
                                                 : kDefaultClockValue}};
    return settings_access_node(hits.settings_options, rects.settings, choices);
  }
  // An open toolbar menu with no laid-out items yields no node.
  if (popups_.open_menu() != ToolbarMenu::None && !hits.menu_items.empty()) {
    return toolbar_menu_access_node(popups_.open_menu(), hits.menu_items, rects.menu,
                                    grid_.formula_view());
  }
  return std::nullopt;
}

// Parts are added in a fixed order: toolbar, sheet tabs, worksheet, annotation cards, the popup if
// any, the rename editor if any, and the status line last.
AccessNode QuilloApp::build_access_tree() const {
  const ShellRects& rects = chrome_.rects();
  const ShellHits& hits = chrome_.hits();

  std::vector<AccessNode> actions;
  for (const ToolbarButtonHit& button : hits.toolbar_buttons) {
    // Buttons for which toolbar_button_spec returns nothing are left out of the toolbar.
    if (auto node = toolbar_button_spec(button)) actions.push_back(std::move(*node));
  }
  // The label names what a press will do, so it flips with the current formula-view state.
  AccessNode formula_view = focusable_node(
      Role::Button, grid_.formula_view() ? "Show calculated results" : "Show formulas",
      access_id::kFormulaView, rects.fx);
  formula_view.description = "Toggle calculated values and raw formulas; shortcut Control+Shift+F";
  actions.push_back(std::move(formula_view));
  AccessNode name_box =
      focusable_node(Role::TextInput, "Name box", access_id::kNameBox, rects.name_box);
  name_box.description = "Go to a cell or range; shortcut Control+G";
  // While the name box is open it holds what the user is typing.
  name_box.value =
      popups_.name_box() ? popups_.name_box()->value() : grid_.selection().selection_text();
  name_box.focused = popups_.name_box().has_value();
  actions.push_back(std::move(name_box));
  AccessNode formula_bar =
      focusable_node(Role::TextInput, "Formula bar", access_id::kFormulaBar, rects.formula_text);
  formula_bar.description = "Edit the active cell's value or formula";
  formula_bar.value = active_cell_text(grid_);
  // The formula bar counts as focused whenever the grid has an open editor.
  formula_bar.focused = grid_.editor() != nullptr;
  actions.push_back(std::move(formula_bar));
  actions.push_back(focusable_node(Role::Button, "Add sheet", access_id::kNewSheet, rects.plus));

  const auto& names = projection_.sheet_names();
  const auto& identities = projection_.sheet_identities();
  std::vector<AccessNode> tabs;
  tabs.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    AccessNode tab(Role::Tab, names[i]);
    // A sheet without an identity gets no id: an empty one would be shared by every such sheet.
    if (i < identities.size() && identities[i] && !identities[i]->empty()) {
      tab.set_id(fmt::format("{}{}", access_id::kTabPrefix, *identities[i]));
    }
    // The tab's bounds come from its hit, matched by sheet index; a tab with no hit gets an empty
    // Rect.
    const auto hit = std::ranges::find(hits.sheet_tabs, i, &SheetTabHit::sheet);
    tab.bounds = hit == hits.sheet_tabs.end() ? Rect{} : hit->rect;
    tab.selected = i == projection_.active_sheet();
    // Positions are 1-based: the third sheet of five has position 3 and set_size 5.
    tab.position = static_cast<std::uint32_t>(i + 1);
    tab.set_size = static_cast<std::uint32_t>(names.size());
    tab.focusable = true;
    // A tab offers a menu only if it has an id, because Menu activation finds the tab through that
    // id.
    tab.has_menu = !tab.id.empty();
    tabs.push_back(std::move(tab));
  }

  // The window is busy while loading_ is set. Outside screenshot-only mode, it is also busy from
  // the moment persistence starts loading until the load has finished.
  const bool busy =
      loading_ || (!screenshot_only_ && persistence_.load_started() && !persistence_.loaded());
  std::string sheet_name = projection_.active_sheet_title().value_or("Worksheet");

  std::vector<AccessNode> parts;
  parts.push_back(
      AccessNode(Role::Toolbar, "Spreadsheet actions").with_children(std::move(actions)));
  AccessNode tab_list(Role::TabList, "Sheets");
  tab_list.bounds = rects.tab_band;
  parts.push_back(std::move(tab_list).with_children(std::move(tabs)));
  // The keyboard's item in an open popup, or the tab rename editor, holds the focus instead of
  // the active cell.
  std::optional<AccessNode> popup = open_popup_access_node();
  const std::optional<std::size_t> cursor = popups_.cursor();
  // If the cursor is past the popup's children, no popup item takes the focus and the worksheet
  // keeps it.
  const bool popup_focus = popup && cursor && *cursor < popup->children.size();
  if (popup_focus) popup->children[*cursor].focused = true;
  const auto& rename = popups_.tab_rename();
  parts.push_back(worksheet_access_node(grid_, std::move(sheet_name), busy,
                                        !popup_focus && !rename));
  parts.push_back(annotation_cards_access_node(projection_.charts(), projection_.comments()));
  if (popup) parts.push_back(std::move(*popup));
  if (rename) {
    AccessNode editor(Role::TextInput, "Sheet name");
    editor.description = "Type the sheet's new name; Enter renames it, Escape cancels";
    editor.value = rename->label.edit_text();
    editor.bounds = rename->rect;
    editor.focused = true;
    parts.push_back(std::move(editor));
  }
  // The last command's result or refusal; a new text is announced.
  AccessNode status(Role::Status, status_.message());
  status.description = "Status line";
  parts.push_back(std::move(status));

  AccessNode root(Role::Application, "Spreadsheet");
  root.description = "Editable workbook with formula bar and sheet tabs";
  root.focusable = true;
  return std::move(root).with_children(std::move(parts));
}

}  // namespace quillo
