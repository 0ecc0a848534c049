// The open menu, settings panel or tab menu as a list of items that a press, a key or an
// assistive tool chooses from, and the keys that open the tab menu without a pointer.

#include "app/app.h"
#include "app/menu_commands.h"
#include "app/tab_menu_commands.h"
#include "grid/grid_editor.h"

namespace quillo {

namespace event = zarn::ui::event;

std::size_t QuilloApp::popup_item_count() const {
  const ShellHits& hits = chrome_.hits();
  if (popups_.tab_menu()) return hits.tab_menu_items.size() + hits.tab_swatches.size();
  if (popups_.settings_open()) return hits.settings_options.size();
  if (popups_.open_menu() != ToolbarMenu::None) return hits.menu_items.size();
  return 0;
}

std::optional<std::size_t> QuilloApp::popup_item_at(zarn::ui::Point p) const {
  const ShellHits& hits = chrome_.hits();
  auto first = [&p](const auto& list, std::size_t base) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (list[k].rect.contains(p)) return base + k;
    }
    return std::nullopt;
  };
  if (popups_.tab_menu()) {
    if (auto hit = first(hits.tab_menu_items, 0)) return hit;
    return first(hits.tab_swatches, hits.tab_menu_items.size());
  }
  if (popups_.settings_open()) return first(hits.settings_options, 0);
  if (popups_.open_menu() != ToolbarMenu::None) return first(hits.menu_items, 0);
  return std::nullopt;
}

void QuilloApp::choose_popup_item(Document& doc, std::size_t index) {
  const ShellHits& hits = chrome_.hits();
  if (index >= popup_item_count()) return;
  if (const auto sheet = popups_.tab_menu()) {
    const std::size_t rows = hits.tab_menu_items.size();
    const TabMenuHit chosen =
        index < rows ? hits.tab_menu_items[index] : hits.tab_swatches[index - rows];
    popups_.close_menus();
    layout_open_popup();
    run(doc, apply_tab_menu_item, *sheet, chosen.code, chosen.value);
  } else if (popups_.settings_open()) {
    // The panel stays open on its options, the keyboard's place kept.
    const SettingsOptionHit option = hits.settings_options[index];
    run(doc, choose_settings_option, option.group, option.value);
  } else {
    const MenuCommand command = hits.menu_items[index].command;
    popups_.close_menus();
    layout_open_popup();
    run(doc, run_menu_command, command);
  }
  apply(CommandOutcome::done());
}

bool QuilloApp::route_popup_key(Document& doc, const event::KeyEvent& key, event::Modifiers mods) {
  const std::size_t count = popup_item_count();
  const event::NamedKey* named = key.named();
  if (count == 0 || named == nullptr || key.composing != 0) return false;
  const std::optional<std::size_t> at = popups_.cursor();
  std::optional<std::size_t> next;
  switch (*named) {
    case event::NamedKey::Down:
    case event::NamedKey::Right:
      next = at ? (*at + 1) % count : 0;
      break;
    case event::NamedKey::Up:
    case event::NamedKey::Left:
      next = at ? (*at + count - 1) % count : count - 1;
      break;
    case event::NamedKey::Tab:
      next = mods.shift() ? (at ? (*at + count - 1) % count : count - 1)
                          : (at ? (*at + 1) % count : 0);
      break;
    case event::NamedKey::Home:
      next = 0;
      break;
    case event::NamedKey::End:
      next = count - 1;
      break;
    case event::NamedKey::Enter:
    case event::NamedKey::Space:
      // Nothing chosen yet: the key still stays with the popup, not the grid behind it.
      if (at) {
        choose_popup_item(doc, *at);
      } else {
        apply(CommandOutcome::done());
      }
      return true;
    default:
      return false;
  }
  popups_.set_cursor(next);
  apply(CommandOutcome::done());
  return true;
}

bool QuilloApp::opens_context_menu(const event::KeyEvent& key, event::Modifiers mods) const {
  if (key.composing != 0 || grid_.editor() != nullptr) return false;
  return key.is(event::NamedKey::Menu) || (key.is(event::NamedKey::F10) && mods.shift());
}

void QuilloApp::open_tab_menu_at_first_item(Document& doc, std::uint32_t sheet) {
  run(doc, open_tab_menu, sheet);
  if (popup_item_count() > 0) popups_.set_cursor(0);
  apply(CommandOutcome::done());
}

}  // namespace quillo
