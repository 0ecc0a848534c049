// What activating an accessible element does: the same commands as pressing it.

#include <algorithm>
#include <array>
#include <optional>

#include "app/annotation_commands.h"
#include "app/app.h"
#include "app/menu_commands.h"
#include "app/sheet_commands.h"
#include "app/tab_menu_commands.h"
#include "grid/grid_editor.h"
#include "runtime/ui/state.h"
#include "shell/access_ids.h"
#include "shell/card_access.h"
#include "shell/popup_access.h"

namespace quillo {
namespace {

using zarn::ui::a11y::ActivationKind;

enum class AccessTarget : std::uint8_t {
  FileMenu,
  FormatMenu,
  MoreMenu,
  AutoSum,
  Settings,
  FormulaView,
  NameBox,
  FormulaBar,
  NewSheet,
};

struct FixedTarget {
  std::string_view id;
  AccessTarget target;
};

constexpr std::array kFixedTargets{
    FixedTarget{access_id::kFileMenu, AccessTarget::FileMenu},
    FixedTarget{access_id::kFormatMenu, AccessTarget::FormatMenu},
    FixedTarget{access_id::kMoreMenu, AccessTarget::MoreMenu},
    FixedTarget{access_id::kAutoSum, AccessTarget::AutoSum},
    FixedTarget{access_id::kSettings, AccessTarget::Settings},
    FixedTarget{access_id::kFormulaView, AccessTarget::FormulaView},
    FixedTarget{access_id::kNameBox, AccessTarget::NameBox},
    FixedTarget{access_id::kFormulaBar, AccessTarget::FormulaBar},
    FixedTarget{access_id::kNewSheet, AccessTarget::NewSheet},
};

std::optional<AccessTarget> fixed_target(std::string_view id) {
  for (const FixedTarget& fixed : kFixedTargets) {
    if (fixed.id == id) return fixed.target;
  }
  return std::nullopt;
}

}  // namespace

// An item of the open popup, as a click on it: only an item that is on screen now counts.
bool QuilloApp::activate_popup_item(std::string_view id, Document& doc) {
  const ShellHits& hits = chrome_.hits();
  if (const auto sheet = popups_.tab_menu()) {
    const auto item = tab_menu_item_of_access_id(id);
    if (!item) return false;
    auto same = [&](const TabMenuHit& hit) {
      return hit.code == item->code && hit.value == item->value;
    };
    if (std::ranges::none_of(hits.tab_menu_items, same) &&
        std::ranges::none_of(hits.tab_swatches, same)) {
      return false;
    }
    popups_.close_menus();
    layout_open_popup();
    run(doc, apply_tab_menu_item, *sheet, item->code, item->value);
    apply(CommandOutcome::done());
    return true;
  }
  if (popups_.settings_open()) {
    const auto option = settings_option_of_access_id(id);
    if (!option || std::ranges::none_of(hits.settings_options, [&](const SettingsOptionHit& hit) {
          return hit.group == option->group && hit.value == option->value;
        })) {
      return false;
    }
    run(doc, choose_settings_option, option->group, option->value);
    apply(CommandOutcome::done());
    return true;
  }
  if (popups_.open_menu() != ToolbarMenu::None) {
    const auto code = menu_item_of_access_id(id);
    if (!code) return false;
    const auto item = std::ranges::find(hits.menu_items, *code,
                                        [](const MenuItemHit& hit) { return hit.command.code; });
    if (item == hits.menu_items.end()) return false;
    const MenuCommand command = item->command;
    popups_.close_menus();
    layout_open_popup();
    run(doc, run_menu_command, command);
    apply(CommandOutcome::done());
    return true;
  }
  return false;
}

bool QuilloApp::activate_access_id(std::string_view id, ActivationKind kind,
                                   zarn::ui::state::State& state) {
  return activate_access_id(id, kind, state.doc());
}

bool QuilloApp::activate_access_id(std::string_view id, ActivationKind kind, Document& doc) {
  if (kind != ActivationKind::Default && kind != ActivationKind::Press) return false;

  if (const auto target = fixed_target(id)) {
    auto toggle_menu = [&](ToolbarMenu menu) {
      if (popups_.open_menu() == menu) {
        popups_.close_menus();
      } else {
        popups_.open_menu(menu);
      }
      layout_open_popup();
      apply(CommandOutcome::done());
    };
    switch (*target) {
      case AccessTarget::FileMenu:
        toggle_menu(ToolbarMenu::File);
        break;
      case AccessTarget::FormatMenu:
        toggle_menu(ToolbarMenu::Format);
        break;
      case AccessTarget::MoreMenu:
        toggle_menu(ToolbarMenu::More);
        break;
      case AccessTarget::AutoSum:
        run(doc, run_menu_command, MenuCommand{MenuCode::AutoSum, 0});
        break;
      case AccessTarget::Settings:
        run(doc, run_menu_command, MenuCommand{MenuCode::DocumentSettings, 0});
        break;
      case AccessTarget::FormulaView:
        run(doc, toggle_formula_view);
        break;
      case AccessTarget::NameBox:
        run(doc, focus_name_box);
        break;
      case AccessTarget::FormulaBar:
        begin_edit_if_idle(grid_);
        grid_.request_redraw();
        apply(CommandOutcome::done());
        break;
      case AccessTarget::NewSheet:
        run(doc, add_sheet);
        break;
    }
    return true;
  }

  // A tab is found by its sheet's identity, never by position, and an empty identity names
  // no sheet.
  if (id.starts_with(access_id::kTabPrefix)) {
    const std::string_view identity = id.substr(access_id::kTabPrefix.size());
    if (const auto tab = projection_.tab_of_identity(identity); tab && !identity.empty()) {
      run(doc, switch_to_sheet, *tab);
      apply(CommandOutcome::done());
      return true;
    }
  }

  if (activate_popup_item(id, doc)) return true;

  if (kind != ActivationKind::Default) return false;
  const auto command = annotation_access_command(id, projection_.charts(), projection_.comments());
  if (!command) return false;
  run(doc, handle_annotation_action, *command);
  return true;
}

}  // namespace quillo
