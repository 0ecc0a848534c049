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

// The chrome elements with fixed access ids, as opposed to tabs and popup items, whose ids are
// built from data.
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

// The ids are searched one by one in table order, so if two entries shared an id only the first
// could ever be reached.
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

// Returns nullopt for any id outside the table, such as tab or popup-item ids, which the caller
// then tries in later branches.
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
  std::optional<std::size_t> index;
  // Walks one hit list and stops at the first match. The found position is offset by `base` so
  // that several lists share one numbering. Once `index` is set, later calls do nothing.
  auto find_in = [&](const auto& list, std::size_t base, auto id_of) {
    for (std::size_t k = 0; !index && k < list.size(); ++k) {
      if (id_of(list[k]) == id) index = base + k;
    }
  };
  // Only the list of the open popup is searched, checked in this order: tab menu, settings,
  // toolbar menu. An id from a closed popup therefore finds nothing.
  if (popups_.tab_menu()) {
    auto id_of = [](const TabMenuHit& hit) { return tab_menu_access_id({hit.code, hit.value}); };
    find_in(hits.tab_menu_items, 0, id_of);
    // Swatches are numbered after the menu items. With 4 menu items, the second swatch (k = 1)
    // becomes index 5.
    find_in(hits.tab_swatches, hits.tab_menu_items.size(), id_of);
  } else if (popups_.settings_open()) {
    find_in(hits.settings_options, 0, [](const SettingsOptionHit& hit) {
      return settings_option_access_id({hit.group, hit.value});
    });
  } else if (popups_.open_menu() != ToolbarMenu::None) {
    find_in(hits.menu_items, 0,
            [](const MenuItemHit& hit) { return menu_item_access_id(hit.command.code); });
  }
  if (!index) return false;
  // The combined index is passed on, just as a click on that item would pass it.
  choose_popup_item(doc, *index);
  return true;
}

bool QuilloApp::activate_access_id(std::string_view id, ActivationKind kind,
                                   zarn::ui::state::State& state) {
  return activate_access_id(id, kind, state.doc());
}

bool QuilloApp::activate_access_id(std::string_view id, ActivationKind kind, Document& doc) {
  // A tab's second action opens its menu, with the keyboard on the first item.
  if (kind == ActivationKind::Menu) {
    // The Menu activation applies only to sheet tabs; any other id refuses it.
    if (!id.starts_with(access_id::kTabPrefix)) return false;
    const std::string_view identity = id.substr(access_id::kTabPrefix.size());
    const auto tab = projection_.tab_of_identity(identity);
    // An empty identity is refused even if the projection would map it to a tab.
    if (!tab || identity.empty()) return false;
    open_tab_menu_at_first_item(doc, static_cast<std::uint32_t>(*tab));
    return true;
  }
  // Every activation kind other than Default, Press or Menu is refused here.
  if (kind != ActivationKind::Default && kind != ActivationKind::Press) return false;

  if (const auto target = fixed_target(id)) {
    auto toggle_menu = [&](ToolbarMenu menu) {
      // Activating the menu that is already open closes it; activating any other menu opens it in
      // place of the current one.
      if (popups_.open_menu() == menu) {
        popups_.close_menus();
      } else {
        popups_.open_menu(menu);
      }
      layout_open_popup();
      // Opened without the pointer: the keyboard starts on the first item.
      if (popup_item_count() > 0) popups_.set_cursor(0);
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
        // Starts editing only when no edit is in progress, then redraws so the formula bar shows
        // the editor.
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

  // Popup items answer both Default and Press activations.
  if (activate_popup_item(id, doc)) return true;

  // From here on only Default continues, so Press never triggers an annotation command.
  if (kind != ActivationKind::Default) return false;
  const auto command = annotation_access_command(id, projection_.charts(), projection_.comments());
  if (!command) return false;
  run(doc, handle_annotation_action, *command);
  return true;
}

}  // namespace quillo
