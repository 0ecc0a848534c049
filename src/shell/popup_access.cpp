/*
 * Maps popup commands to and from accessible ids, and builds menu nodes for the open popups.
 * Tables pair each menu or tab code with a slug; slug_of and code_of search them in either
 * direction, and the parsers strip a fixed prefix first. Settings ids come from option labels
 * rather than a table, so parsing one tries every group and byte value and compares the id it
 * builds. The node builders make a MenuItem node per row, with a 1-based position and the set
 * size, inside a Menu node with the popup's bounds.
 */
#include "shell/popup_access.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "model/currency.h"
#include "shell/tab_menu.h"
#include "shell/window_paint.h"

namespace quillo {
namespace {

using zarn::ui::a11y::AccessNode;
using zarn::ui::a11y::Role;

// A command and the slug its accessible id ends with.
template <class Code>
struct Slug {
  Code code;
  std::string_view slug;
};

// Linear search where the first match wins; a code with no entry gives none.
template <class Code>
std::optional<std::string_view> slug_of(std::span<const Slug<Code>> table, Code code) {
  for (const Slug<Code>& entry : table) {
    if (entry.code == code) return entry.slug;
  }
  return std::nullopt;
}

template <class Code>
std::optional<Code> code_of(std::span<const Slug<Code>> table, std::string_view slug) {
  for (const Slug<Code>& entry : table) {
    if (entry.slug == slug) return entry.code;
  }
  return std::nullopt;
}

// Every MenuCode has one slug, and the reverse lookup needs each slug to be distinct.
constexpr auto kMenuSlugs = std::to_array<Slug<MenuCode>>({
    {MenuCode::General, "format-general"},
    {MenuCode::Number, "format-number"},
    {MenuCode::Currency, "format-currency"},
    {MenuCode::Percent, "format-percent"},
    {MenuCode::Date, "format-date"},
    {MenuCode::Time, "format-time"},
    {MenuCode::Boolean, "format-boolean"},
    {MenuCode::Text, "format-text"},
    {MenuCode::NewSheet, "new-sheet"},
    {MenuCode::ImportCsv, "import-csv"},
    {MenuCode::ExportCsv, "export-csv"},
    {MenuCode::ImportXlsx, "import-xlsx"},
    {MenuCode::ExportXlsx, "export-xlsx"},
    {MenuCode::ImportOds, "import-ods"},
    {MenuCode::ExportOds, "export-ods"},
    {MenuCode::ClearFormat, "clear-format"},
    {MenuCode::DocumentSettings, "document-settings"},
    {MenuCode::FormulaView, "formula-view"},
    {MenuCode::AutoSum, "autosum"},
});

// Indexed by the SettingsGroup value: the slug goes into ids and the name into access names.
constexpr std::array<std::string_view, 3> kGroupSlugs = {"currency", "date", "clock"};
constexpr std::array<std::string_view, 3> kGroupNames = {"Currency", "Date", "Time"};
// Indexed by the option value of the Date and Clock groups.
constexpr std::array<std::string_view, 4> kDateLabels = {"ISO", "US", "EU", "Long"};
constexpr std::array<std::string_view, 2> kClockLabels = {"24-hour", "12-hour"};

constexpr auto kTabSlugs = std::to_array<Slug<TabMenuCode>>({
    {TabMenuCode::Rename, "rename"},
    {TabMenuCode::Duplicate, "duplicate"},
    {TabMenuCode::InsertSheet, "insert-sheet"},
    {TabMenuCode::MoveLeft, "move-left"},
    {TabMenuCode::MoveRight, "move-right"},
    {TabMenuCode::Delete, "delete"},
});
// The tab colours by name, in palette order.
constexpr std::array<std::string_view, kTabColourCount> kColourNames = {"red",  "orange", "green",
                                                                        "blue", "purple", "pink"};

// Gives the part of the id after the prefix, or none when the prefix is absent.
std::optional<std::string_view> after_prefix(std::string_view id, std::string_view prefix) {
  if (!id.starts_with(prefix)) return std::nullopt;
  return id.substr(prefix.size());
}

// Compares the value with its group's default; a group without a case gives false.
bool is_default(SettingsChoice option) {
  switch (option.group) {
    case SettingsGroup::Currency:
      return option.value == kDefaultCurrencyValue;
    case SettingsGroup::Date:
      return option.value == kDefaultDateValue;
    case SettingsGroup::Clock:
      return option.value == kDefaultClockValue;
  }
  return false;
}

// The option's label as the panel shows it; empty for a value the group does not have.
std::string_view option_label(SettingsChoice option) {
  // The default check comes first, so a default value reads "Default" even though it also names a
  // currency, date style or clock.
  if (is_default(option)) return "Default";
  switch (option.group) {
    case SettingsGroup::Currency:
      // A currency is labelled by its code; a value past the table gives an empty label, which
      // callers treat as no such option.
      return option.value < kAllCurrencies.size() ? currency_code(kAllCurrencies[option.value])
                                                  : std::string_view();
    case SettingsGroup::Date:
      return option.value < kDateLabels.size() ? kDateLabels[option.value] : std::string_view();
    case SettingsGroup::Clock:
      return option.value < kClockLabels.size() ? kClockLabels[option.value] : std::string_view();
  }
  return {};
}

// position is 1-based and set_size is the row count, so assistive tools can say "item 2 of 7".
AccessNode item_node(std::string name, const std::string& id, const Rect& bounds,
                     std::uint32_t position, std::uint32_t count) {
  AccessNode node(Role::MenuItem, std::move(name));
  node.set_id(id);
  node.bounds = bounds;
  node.focusable = true;
  node.position = position;
  node.set_size = count;
  return node;
}

AccessNode menu_node(std::string name, const Rect& bounds, std::vector<AccessNode> items) {
  AccessNode menu(Role::Menu, std::move(name));
  menu.bounds = bounds;
  return std::move(menu).with_children(std::move(items));
}

}  // namespace

std::string menu_item_access_id(MenuCode code) {
  const auto slug = slug_of<MenuCode>(kMenuSlugs, code);
  // A code without a slug gives an empty id.
  return slug ? fmt::format("{}{}", access_id::kMenuItemPrefix, *slug) : std::string();
}

std::optional<MenuCode> menu_item_of_access_id(std::string_view id) {
  const auto slug = after_prefix(id, access_id::kMenuItemPrefix);
  if (!slug) return std::nullopt;
  return code_of<MenuCode>(kMenuSlugs, *slug);
}

std::string settings_option_access_id(SettingsChoice option) {
  const auto group = static_cast<std::size_t>(option.group);
  // A group past the slug table has no id.
  if (group >= kGroupSlugs.size()) return {};
  // The default uses the lowercase "default" and other values use their panel label; for example,
  // a clock value of 1 that is not the default gives "quillo.settings:clock:12-hour".
  std::string label(is_default(option) ? "default" : option_label(option));
  // An empty label means the group has no such value, so there is no id.
  if (label.empty()) return {};
  return fmt::format("{}{}:{}", access_id::kSettingPrefix, kGroupSlugs[group], label);
}

std::optional<SettingsChoice> settings_option_of_access_id(std::string_view id) {
  // Checking the prefix first skips the search for ids from other popups.
  if (!id.starts_with(access_id::kSettingPrefix)) return std::nullopt;
  for (std::size_t g = 0; g < kGroupSlugs.size(); ++g) {
    // Rebuilds the id of every byte value in each group, which is up to 3 × 256 tries, and returns
    // the first match. Skipping empty labels stops values a group lacks from being tried.
    for (unsigned v = 0; v < 256; ++v) {
      const SettingsChoice option{static_cast<SettingsGroup>(g), static_cast<std::uint8_t>(v)};
      if (!option_label(option).empty() && settings_option_access_id(option) == id) return option;
    }
  }
  return std::nullopt;
}

std::string settings_option_access_name(SettingsChoice option) {
  const auto group = static_cast<std::size_t>(option.group);
  if (group >= kGroupNames.size()) return {};
  // A value the group lacks leaves the name ending in ": ".
  return fmt::format("{}: {}", kGroupNames[group], option_label(option));
}

std::string tab_menu_access_id(TabMenuChoice item) {
  // The colour swatches are not in kTabSlugs, so they are handled first; a SetColour value past
  // the palette has no id.
  if (item.code == TabMenuCode::ClearColour) {
    return fmt::format("{}colour:none", access_id::kTabMenuPrefix);
  }
  if (item.code == TabMenuCode::SetColour) {
    if (item.value >= kColourNames.size()) return {};
    return fmt::format("{}colour:{}", access_id::kTabMenuPrefix, kColourNames[item.value]);
  }
  const auto slug = slug_of<TabMenuCode>(kTabSlugs, item.code);
  return slug ? fmt::format("{}{}", access_id::kTabMenuPrefix, *slug) : std::string();
}

std::optional<TabMenuChoice> tab_menu_item_of_access_id(std::string_view id) {
  const auto rest = after_prefix(id, access_id::kTabMenuPrefix);
  if (!rest) return std::nullopt;
  // Row slugs are tried first and carry value 0.
  if (const auto code = code_of<TabMenuCode>(kTabSlugs, *rest)) return TabMenuChoice{*code, 0};
  if (*rest == "colour:none") return TabMenuChoice{TabMenuCode::ClearColour, 0};
  // Compares the rest with "colour:{name}" for each palette entry; the matching index becomes the
  // value.
  for (std::uint32_t v = 0; v < kColourNames.size(); ++v) {
    if (*rest == fmt::format("colour:{}", kColourNames[v])) {
      return TabMenuChoice{TabMenuCode::SetColour, v};
    }
  }
  return std::nullopt;
}

AccessNode toolbar_menu_access_node(ToolbarMenu menu, std::span<const MenuItemHit> items,
                                    const Rect& popup, bool formula_view) {
  std::vector<AccessNode> nodes;
  const auto count = static_cast<std::uint32_t>(items.size());
  for (std::uint32_t k = 0; k < count; ++k) {
    const MenuCode code = items[k].command.code;
    std::string name(menu_item_label(code));
    // Matches the More menu item, which names the action the toggle will take.
    if (code == MenuCode::FormulaView) name = formula_view ? "Hide formulas" : "Show formulas";
    nodes.push_back(
        item_node(std::move(name), menu_item_access_id(code), items[k].rect, k + 1, count));
  }
  // Named after the menu, as its button shows it: "File menu" is the button that opens it.
  std::string_view name = "More";
  // Any other menu, None included, keeps the name "More".
  if (menu == ToolbarMenu::File) name = "File";
  if (menu == ToolbarMenu::Format) name = "Format";
  return menu_node(std::string(name), popup, std::move(nodes));
}

AccessNode settings_access_node(std::span<const SettingsOptionHit> options, const Rect& panel,
                                std::span<const SettingsChoice> chosen) {
  std::vector<AccessNode> nodes;
  const auto count = static_cast<std::uint32_t>(options.size());
  for (std::uint32_t k = 0; k < count; ++k) {
    const SettingsChoice option{options[k].group, options[k].value};
    AccessNode node = item_node(settings_option_access_name(option),
                                settings_option_access_id(option), options[k].rect, k + 1, count);
    // An option is selected when it equals any entry of chosen.
    node.selected = std::ranges::find(chosen, option) != chosen.end();
    nodes.push_back(std::move(node));
  }
  return menu_node("Document settings", panel, std::move(nodes));
}

AccessNode tab_menu_access_node(std::string_view sheet_name, std::span<const TabMenuHit> items,
                                std::span<const TabMenuHit> swatches, const Rect& popup) {
  std::vector<AccessNode> nodes;
  // Positions run on from the rows through the swatches; for example, with 6 rows and 7 swatches,
  // the first swatch is item 7 of 13.
  const auto count = static_cast<std::uint32_t>(items.size() + swatches.size());
  std::uint32_t position = 0;
  for (const TabMenuHit& item : items) {
    nodes.push_back(item_node(std::string(tab_menu_item_label(item.code)),
                              tab_menu_access_id({item.code, item.value}), item.rect, ++position,
                              count));
  }
  for (const TabMenuHit& swatch : swatches) {
    // Only a SetColour swatch within the palette is named by its colour; the clear swatch and
    // out-of-range values read "No colour".
    const std::string name =
        swatch.code == TabMenuCode::SetColour && swatch.value < kColourNames.size()
            ? fmt::format("Colour {}", kColourNames[swatch.value])
            : std::string("No colour");
    nodes.push_back(item_node(name, tab_menu_access_id({swatch.code, swatch.value}), swatch.rect,
                              ++position, count));
  }
  // Puts the sheet's name into the menu's name, for example "Sheet menu for Budget".
  return menu_node(fmt::format("Sheet menu for {}", sheet_name), popup, std::move(nodes));
}

}  // namespace quillo
