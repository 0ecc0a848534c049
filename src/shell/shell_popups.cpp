/*
 * Keeps at most one of the toolbar menu, the settings panel and the tab menu open, because each
 * opener calls close_menus first, which also drops the keyboard cursor; close_all goes on to close
 * both editors.
 */
#include "shell/shell_popups.h"

namespace quillo {

void ShellPopups::open_menu(ToolbarMenu menu) {
  close_menus();
  menu_ = menu;
}

void ShellPopups::open_settings() {
  close_menus();
  settings_open_ = true;
}

void ShellPopups::open_tab_menu(std::uint32_t sheet) {
  close_menus();
  tab_menu_ = sheet;
}

void ShellPopups::close_menus() {
  menu_ = ToolbarMenu::None;
  settings_open_ = false;
  tab_menu_.reset();
  cursor_.reset();
}

void ShellPopups::close_all() {
  close_menus();
  tab_rename_.reset();
  name_box_.reset();
}

}  // namespace quillo
