#pragma once
// The shell's popups other than the command palette: the toolbar menus, the settings panel,
// the sheet-tab menu, the tab rename editor and the name box. Opening one of the menu, the
// settings panel and the tab menu closes the other two, so at most one is ever open.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "runtime/ui/editable_label.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/text_input.h"
#include "shell/menu_command.h"

namespace quillo {

struct TabRename {
  zarn::ui::widget::editable_label::EditableLabel label;
  std::uint32_t sheet = 0;
  zarn::ui::Rect rect;
};

class ShellPopups {
 public:
  ToolbarMenu open_menu() const { return menu_; }
  bool settings_open() const { return settings_open_; }
  const std::optional<std::uint32_t>& tab_menu() const { return tab_menu_; }

  void open_menu(ToolbarMenu menu);
  void open_settings();
  void open_tab_menu(std::uint32_t sheet);
  // Closes the menu, the settings panel and the tab menu.
  void close_menus();
  // Closes every popup, the editors included (the palette is modal).
  void close_all();

  // The item of the open menu, settings panel or tab menu that the keyboard is on, counted in
  // the order the popup lists its items; none until a key or an assistive tool picks one.
  std::optional<std::size_t> cursor() const { return cursor_; }
  void set_cursor(std::optional<std::size_t> item) { cursor_ = item; }
  bool any_menu_open() const { return menu_ != ToolbarMenu::None || settings_open_ || tab_menu_; }

  std::optional<TabRename>& tab_rename() { return tab_rename_; }
  const std::optional<TabRename>& tab_rename() const { return tab_rename_; }
  std::optional<zarn::ui::widget::text_input::TextInput>& name_box() { return name_box_; }
  const std::optional<zarn::ui::widget::text_input::TextInput>& name_box() const {
    return name_box_;
  }

 private:
  ToolbarMenu menu_ = ToolbarMenu::None;
  bool settings_open_ = false;
  std::optional<std::uint32_t> tab_menu_;
  std::optional<std::size_t> cursor_;
  std::optional<TabRename> tab_rename_;
  std::optional<zarn::ui::widget::text_input::TextInput> name_box_;
};

}  // namespace quillo
