#include "shell/shell_popups.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillo {
namespace {

// Opening a menu, the settings panel or the tab menu closes the other two.
TEST(ShellPopups, AtMostOneMenuIsOpen) {
  const std::function<void(ShellPopups&)> openers[] = {
      [](ShellPopups& p) { p.open_menu(ToolbarMenu::File); },
      [](ShellPopups& p) { p.open_settings(); },
      [](ShellPopups& p) { p.open_tab_menu(2); },
  };
  for (const auto& first : openers) {
    for (const auto& second : openers) {
      ShellPopups popups;
      first(popups);
      second(popups);
      const int open = (popups.open_menu() != ToolbarMenu::None) + popups.settings_open() +
                       popups.tab_menu().has_value();
      EXPECT_EQ(open, 1);
    }
  }
}

}  // namespace
}  // namespace quillo
