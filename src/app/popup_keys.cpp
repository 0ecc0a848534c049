// The open menu, settings panel or tab menu as a list of items that a press, a key or an
// assistive tool chooses from, and the keys that open the tab menu without a pointer. While
// one is open it takes every key.

#include <string>
#include <vector>

#include "app/app.h"
#include "app/menu_commands.h"
#include "app/tab_menu_commands.h"
#include "grid/grid_editor.h"
#include "shell/tab_menu.h"
#include "shell/window_paint.h"

namespace quillo {

namespace event = zarn::ui::event;

namespace {

// Lowercases ASCII letters only; every other byte passes unchanged, including each byte of a
// multi-byte UTF-8 character.
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// As desktop menus do: the first item after `at`, round the end, whose label starts with the
// typed letter or digit; none for any other text.
std::optional<std::size_t> item_starting_with(const std::vector<std::string>& labels,
                                              std::optional<std::size_t> at,
                                              const std::string& typed) {
  // Only single-byte text qualifies, so a multi-byte character never selects an item.
  if (typed.size() != 1) return std::nullopt;
  const char wanted = ascii_lower(typed[0]);
  if (!(wanted >= 'a' && wanted <= 'z') && !(wanted >= '0' && wanted <= '9')) return std::nullopt;
  const std::size_t count = labels.size();
  // The search starts after the cursor and wraps round. With labels Copy, Cut, Paste, the cursor
  // on Copy and "c" typed, it starts at 1 and finds Cut. Typing "c" again starts at 2, skips Paste
  // and wraps to Copy at (2 + 1) % 3 = 0. With no items the loop never runs, so no modulo by zero
  // happens.
  const std::size_t start = at ? *at + 1 : 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::string& label = labels[(start + k) % count];
    // Empty labels, such as those given to the tab menu's swatches, never match.
    if (!label.empty() && ascii_lower(label[0]) == wanted) return (start + k) % count;
  }
  return std::nullopt;
}

}  // namespace

// The tab menu, settings panel and toolbar menu are checked in that order. The tab menu's items
// are its rows followed by its swatches.
std::size_t QuilloApp::popup_item_count() const {
  const ShellHits& hits = chrome_.hits();
  if (popups_.tab_menu()) return hits.tab_menu_items.size() + hits.tab_swatches.size();
  if (popups_.settings_open()) return hits.settings_options.size();
  if (popups_.open_menu() != ToolbarMenu::None) return hits.menu_items.size();
  return 0;
}

std::optional<std::size_t> QuilloApp::popup_item_at(zarn::ui::Point p) const {
  const ShellHits& hits = chrome_.hits();
  // The base offsets a list's positions, so swatches number on after the rows. With 4 rows, a
  // press on the second swatch gives index 5.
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
  // Indexes outside the current items are ignored.
  if (index >= popup_item_count()) return;
  if (const auto sheet = popups_.tab_menu()) {
    const std::size_t rows = hits.tab_menu_items.size();
    // The chosen item is taken by value before the popup is closed and laid out again, so it does
    // not depend on the hit lists afterwards.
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
  // A key still being composed is swallowed while a popup is open.
  if (!popups_.any_menu_open()) return false;
  // Whatever the popup does not use stops here: nothing behind it may move or change.
  if (key.composing != 0) return true;
  if (key.is(event::NamedKey::Escape)) {
    popups_.close_menus();
    layout_open_popup();
    apply(CommandOutcome::done());
    return true;
  }
  const std::size_t count = popup_item_count();
  // An open popup with no items still takes every key.
  if (count == 0) return true;
  const std::optional<std::size_t> at = popups_.cursor();
  std::optional<std::size_t> next;
  if (const std::string* text = key.character()) {
    // A character typed with the command modifier is not used for type-ahead, but the popup still
    // takes the key.
    if (!mods.command()) next = item_starting_with(popup_item_labels(), at, *text);
  } else {
    switch (*key.named()) {
      case event::NamedKey::Down:
      case event::NamedKey::Right:
        // Adding count before subtracting keeps the unsigned index from going below zero. With
        // count 5 and the cursor at 0, Up gives (0 + 5 - 1) % 5 = 4. With no cursor, the forward
        // keys start at the first item and the backward keys at the last.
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
        // Enter or Space with no cursor chooses nothing, but the popup still takes the key.
        if (at) choose_popup_item(doc, *at);
        return true;
      default:
        break;
    }
  }
  // The cursor moves only when a new position was found; keys with no use here fall through and
  // are still taken.
  if (next) {
    popups_.set_cursor(next);
    apply(CommandOutcome::done());
  }
  return true;
}

// Labels follow the same index order as popup_item_count and popup_item_at, so a type-ahead match
// can be passed straight to choose_popup_item.
std::vector<std::string> QuilloApp::popup_item_labels() const {
  const ShellHits& hits = chrome_.hits();
  std::vector<std::string> labels;
  // In the tab menu, the swatches are padded with empty labels after the rows so their indexes
  // still line up.
  if (popups_.tab_menu()) {
    for (const TabMenuHit& item : hits.tab_menu_items) {
      labels.emplace_back(tab_menu_item_label(item.code));
    }
    // The swatches show no text to type.
    labels.resize(labels.size() + hits.tab_swatches.size());
  } else if (popups_.settings_open()) {
    for (const SettingsOptionHit& option : hits.settings_options) {
      labels.push_back(settings_option_label(option.group, option.value));
    }
  } else {
    for (const MenuItemHit& item : hits.menu_items) {
      labels.emplace_back(menu_item_label(item.command.code));
    }
  }
  return labels;
}

bool QuilloApp::opens_context_menu(const event::KeyEvent& key, event::Modifiers mods) const {
  // The key opens the tab menu only when no text is being composed and no cell is open for
  // editing; it responds to the Menu key or Shift+F10.
  if (key.composing != 0 || grid_.editor() != nullptr) return false;
  return key.is(event::NamedKey::Menu) || (key.is(event::NamedKey::F10) && mods.shift());
}

void QuilloApp::open_tab_menu_at_first_item(Document& doc, std::uint32_t sheet) {
  run(doc, open_tab_menu, sheet);
  // The cursor starts on the first item, when there is one, so Enter can choose it at once.
  if (popup_item_count() > 0) popups_.set_cursor(0);
  apply(CommandOutcome::done());
}

}  // namespace quillo
