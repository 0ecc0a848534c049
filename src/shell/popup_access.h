#pragma once
// The open popups as accessible nodes: the toolbar menu's items, the document settings' options
// and the tab menu's rows and colour swatches. Each has an id that names what it does, and
// activating it does what a click on it does.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/ui/a11y.h"
#include "shell/chrome_layout.h"

namespace quillo {

namespace access_id {
// Followed by what the item does ("new-sheet", "format-currency").
inline constexpr std::string_view kMenuItemPrefix = "quillo.menu:";
// Followed by "{group}:{value}" ("currency:EUR", "clock:default").
inline constexpr std::string_view kSettingPrefix = "quillo.settings:";
// Followed by the row ("rename", "delete") or "colour:{name}".
inline constexpr std::string_view kTabMenuPrefix = "quillo.tab-menu:";
}  // namespace access_id

std::string menu_item_access_id(MenuCode code);
std::optional<MenuCode> menu_item_of_access_id(std::string_view id);

struct SettingsChoice {
  SettingsGroup group = SettingsGroup::Currency;
  std::uint8_t value = 0;
  friend bool operator==(const SettingsChoice&, const SettingsChoice&) = default;
};
std::string settings_option_access_id(SettingsChoice option);
std::optional<SettingsChoice> settings_option_of_access_id(std::string_view id);
// "Currency: EUR", "Date: Default".
std::string settings_option_access_name(SettingsChoice option);

struct TabMenuChoice {
  TabMenuCode code = TabMenuCode::Rename;
  std::uint32_t value = 0;
  friend bool operator==(const TabMenuChoice&, const TabMenuChoice&) = default;
};
std::string tab_menu_access_id(TabMenuChoice item);
std::optional<TabMenuChoice> tab_menu_item_of_access_id(std::string_view id);

// The open toolbar menu: a menu node named after its button, one item per row.
zarn::ui::a11y::AccessNode toolbar_menu_access_node(ToolbarMenu menu,
                                                    std::span<const MenuItemHit> items,
                                                    const Rect& popup, bool formula_view);
// The settings panel: one item per option, the chosen ones selected.
zarn::ui::a11y::AccessNode settings_access_node(std::span<const SettingsOptionHit> options,
                                                const Rect& panel,
                                                std::span<const SettingsChoice> chosen);
// The tab menu of `sheet_name`: its rows, then its colour swatches.
zarn::ui::a11y::AccessNode tab_menu_access_node(std::string_view sheet_name,
                                                std::span<const TabMenuHit> items,
                                                std::span<const TabMenuHit> swatches,
                                                const Rect& popup);

}  // namespace quillo
