#pragma once
// What the toolbar and its menus offer: the commands by code, the four toolbar buttons, the
// items of the File, Format and More menus, and the label widths that layout folds over.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grid/ui_metrics.h"
#include "model/conventions.h"
#include "model/number_format.h"

namespace quillo {

// Codes 0 to 7 apply the number format kind of the same value; there is no code 15.
enum class MenuCode : std::uint8_t {
  General = 0,
  Number = 1,
  Currency = 2,
  Percent = 3,
  Date = 4,
  Time = 5,
  Boolean = 6,
  Text = 7,
  NewSheet = 8,
  ImportCsv = 9,
  ExportCsv = 10,
  ImportXlsx = 11,
  ExportXlsx = 12,
  ImportOds = 13,
  ExportOds = 14,
  ClearFormat = 16,
  DocumentSettings = 17,
  FormulaView = 18,
  AutoSum = 19,
};

enum class ToolbarMenu : std::uint8_t { None = 0, File = 1, Format = 2, More = 3 };

// A command with the parameter of a format kind (a currency, date style or clock), used only by
// codes 0 to 7.
struct MenuCommand {
  MenuCode code = MenuCode::General;
  std::uint8_t parameter = 0;
  friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};

struct MenuItem {
  std::string_view label;
  MenuCode code = MenuCode::General;
  std::uint8_t parameter = 0;
};

struct ToolbarButton {
  std::string_view label;
  ToolbarMenu menu = ToolbarMenu::None;
  std::optional<MenuCode> command;
};

// File, Format, "Σ Sum" and "Doc settings", in toolbar order.
std::span<const ToolbarButton> toolbar_buttons();

// Whether the code applies a format kind (codes 0 to 7).
bool is_format_code(MenuCode code);
// The item's command; the parameter travels only for codes 0 to 7.
MenuCommand menu_item_command(const MenuItem& item);
// The format that a command of codes 0 to 7 applies; none for other codes or a parameter that
// names no currency, date style or clock.
std::optional<NumberFormat> menu_command_format(MenuCommand command);

std::span<const MenuItem> file_menu_items();
// The nine Format items, the parametrised kinds carrying the effective conventions.
std::vector<MenuItem> format_menu_items(const EffectiveConventions& conventions);
// AutoSum, document settings and the formula-view toggle named for what it will do.
std::vector<MenuItem> more_menu_items(bool formula_view);
// The items of an open menu with the popup's least width; none for ToolbarMenu::None.
struct MenuContents {
  std::vector<MenuItem> items;
  double min_width = 0.0;
};
std::optional<MenuContents> menu_contents(ToolbarMenu menu, bool formula_view,
                                          const EffectiveConventions& conventions);

// "{label} ▾" when `with_suffix`, else the label.
std::string label_with_suffix(std::string_view label, bool with_suffix);

// The sum, over the toolbar's four buttons, of each padded label (with " ▾" for a menu button)
// plus `space_s`: the width the uncollapsed toolbar needs.
double toolbar_label_width_fold(const UiMetrics& metrics);
double sum_label_widths(const UiMetrics& metrics, std::span<const ToolbarButton> buttons);
// The widest label by estimate_text_width, from 0.
double menu_max_label_width(const UiMetrics& metrics, std::span<const MenuItem> items);
double file_menu_max_label_width(const UiMetrics& metrics);

}  // namespace quillo
