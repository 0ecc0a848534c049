/*
 * Describes the toolbar and its menus as data. Fixed tables hold the toolbar buttons and the File
 * items, while the Format and More items are built on each call from the conventions and the
 * formula-view state. menu_contents picks the item list and least popup width for an open menu. A
 * command is a code plus a one-byte parameter: menu_item_command keeps the parameter only for
 * format codes 0 to 7, and menu_command_format uses it as an index into the currency, date-style
 * or time-style table. The width helpers fold label widths over buttons or items for layout.
 */
#include "shell/menu_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace quillo {
namespace {

// Buttons with a menu open it and carry no command; the others run their command directly and are
// measured without the " ▾" suffix.
constexpr std::array<ToolbarButton, 4> kToolbarButtons = {{
    {"File", ToolbarMenu::File, std::nullopt},
    {"Format", ToolbarMenu::Format, std::nullopt},
    {"Σ Sum", ToolbarMenu::None, MenuCode::AutoSum},
    {"Doc settings", ToolbarMenu::None, MenuCode::DocumentSettings},
}};

// Every parameter is 0, and menu_item_command drops it anyway for these codes, which are all above
// 7.
constexpr std::array<MenuItem, 7> kFileMenu = {{
    {"New sheet", MenuCode::NewSheet, 0},
    {"Import CSV", MenuCode::ImportCsv, 0},
    {"Export CSV", MenuCode::ExportCsv, 0},
    {"Import Excel (.xlsx)", MenuCode::ImportXlsx, 0},
    {"Export Excel (.xlsx)", MenuCode::ExportXlsx, 0},
    {"Import Calc (.ods)", MenuCode::ImportOds, 0},
    {"Export Calc (.ods)", MenuCode::ExportOds, 0},
}};

// Least popup widths in logical units; menu_contents pairs each one with its menu.
constexpr double kFileMenuMinWidth = 196.0;
constexpr double kFormatMenuMinWidth = 160.0;
constexpr double kMoreMenuMinWidth = 190.0;

}  // namespace

std::span<const ToolbarButton> toolbar_buttons() {
  return kToolbarButtons;
}

bool is_format_code(MenuCode code) {
  // Relies on the enum order, where the format kinds come first. Text (7) passes and NewSheet (8)
  // fails.
  return static_cast<std::uint8_t>(code) <= static_cast<std::uint8_t>(MenuCode::Text);
}

MenuCommand menu_item_command(const MenuItem& item) {
  // Zeroing the parameter for other codes lets the defaulted operator== compare those commands by
  // code alone.
  return {item.code, is_format_code(item.code) ? item.parameter : std::uint8_t{0}};
}

std::optional<NumberFormat> menu_command_format(MenuCommand command) {
  if (!is_format_code(command.code)) return std::nullopt;
  // Codes 0 to 7 share their values with FormatKind, so the code converts directly.
  const auto kind = static_cast<FormatKind>(command.code);
  const std::size_t p = command.parameter;
  switch (kind) {
    case FormatKind::Currency:
      // A parameter past the table gives none; for example, Currency with parameter 200 returns
      // nullopt unless the table is that long.
      if (p >= kAllCurrencies.size()) return std::nullopt;
      return NumberFormat::of_currency(kAllCurrencies[p]);
    case FormatKind::Date:
      if (p >= kAllDateStyles.size()) return std::nullopt;
      return NumberFormat::of_date(kAllDateStyles[p]);
    case FormatKind::Time:
      if (p >= kAllTimeStyles.size()) return std::nullopt;
      return NumberFormat::of_time(kAllTimeStyles[p]);
    // General, Number, Percent, Boolean and Text ignore the parameter.
    default:
      return NumberFormat::of(kind);
  }
}

std::span<const MenuItem> file_menu_items() {
  return kFileMenu;
}

// The parametrised kinds carry the conventions as byte indexes, which menu_command_format later
// looks up. ClearFormat is code 16, so its parameter would be dropped.
std::vector<MenuItem> format_menu_items(const EffectiveConventions& conventions) {
  return {
      {"General", MenuCode::General, 0},
      {"Number", MenuCode::Number, 0},
      {"Currency", MenuCode::Currency, static_cast<std::uint8_t>(conventions.currency)},
      {"Percent", MenuCode::Percent, 0},
      {"Date", MenuCode::Date, static_cast<std::uint8_t>(conventions.date_format)},
      {"Time", MenuCode::Time, static_cast<std::uint8_t>(conventions.time_format)},
      {"Boolean", MenuCode::Boolean, 0},
      {"Text", MenuCode::Text, 0},
      {"Clear format", MenuCode::ClearFormat, 0},
  };
}

// With formula_view true, the toggle reads "Hide formulas".
std::vector<MenuItem> more_menu_items(bool formula_view) {
  return {
      {"AutoSum", MenuCode::AutoSum, 0},
      {"Document settings", MenuCode::DocumentSettings, 0},
      {formula_view ? "Hide formulas" : "Show formulas", MenuCode::FormulaView, 0},
  };
}

std::optional<MenuContents> menu_contents(ToolbarMenu menu, bool formula_view,
                                          const EffectiveConventions& conventions) {
  switch (menu) {
    case ToolbarMenu::File:
      // The constant File table is copied into a vector so that all three menus share
      // MenuContents.
      return MenuContents{{kFileMenu.begin(), kFileMenu.end()}, kFileMenuMinWidth};
    case ToolbarMenu::Format:
      return MenuContents{format_menu_items(conventions), kFormatMenuMinWidth};
    case ToolbarMenu::More:
      return MenuContents{more_menu_items(formula_view), kMoreMenuMinWidth};
    // A None button runs a command instead of opening a popup, so there are no contents.
    case ToolbarMenu::None:
      break;
  }
  return std::nullopt;
}

std::string label_with_suffix(std::string_view label, bool with_suffix) {
  if (!with_suffix) return std::string(label);
  return fmt::format("{} ▾", label);
}

double sum_label_widths(const UiMetrics& metrics, std::span<const ToolbarButton> buttons) {
  double sum = 0.0;
  for (const auto& button : buttons) {
    // Each button adds its padded label width plus a space_s gap; menu buttons are measured with "
    // ▾", as they are shown.
    sum += padded_text_width(metrics,
                             label_with_suffix(button.label, button.menu != ToolbarMenu::None)) +
           metrics.space_s;
  }
  return sum;
}

double toolbar_label_width_fold(const UiMetrics& metrics) {
  return sum_label_widths(metrics, kToolbarButtons);
}

double menu_max_label_width(const UiMetrics& metrics, std::span<const MenuItem> items) {
  double widest = 0.0;
  for (const auto& item : items)
    widest = std::max(widest, estimate_text_width(metrics, item.label));
  return widest;
}

double file_menu_max_label_width(const UiMetrics& metrics) {
  return menu_max_label_width(metrics, kFileMenu);
}

}  // namespace quillo
