// The document settings panel over a scrim: three groups of options and a footer.

#include <fmt/format.h>

#include <array>

#include "model/currency.h"
#include "runtime/ui/chrome.h"
#include "shell/panel_chrome.h"
#include "shell/window_paint.h"

namespace quillo {

namespace ui = zarn::ui;

// Maps an option back to the caption layout_settings_panel measured it by. Currency and date
// values past their lists read as Default. For the clock the default value is checked first, then
// odd values read 12-hour and even ones 24-hour, so 0 and 1 match the layout's options.
std::string settings_option_label(SettingsGroup group, std::uint8_t value) {
  static constexpr std::array<std::string_view, 4> kDates = {"ISO", "US", "EU", "Long"};
  switch (group) {
    case SettingsGroup::Currency:
      if (value >= kAllCurrencies.size()) return "Default";
      return std::string(currency_code(kAllCurrencies[value]));
    case SettingsGroup::Date:
      return value < kDates.size() ? std::string(kDates[value]) : "Default";
    case SettingsGroup::Clock:
      if (value == kDefaultClockValue) return "Default";
      return value % 2 == 1 ? "12-hour" : "24-hour";
  }
  // Reached only for a group value outside the three named ones.
  return "Default";
}

void paint_settings_panel(const PaintKit& kit, const Rect& bounds, const ShellRects& rects,
                          std::span<const SettingsOptionHit> options, const SettingsView& view) {
  const auto& c = kit.colors();
  const UiMetrics& m = kit.metrics;
  const Rect& panel = rects.settings;
  // A 0.45 scrim dims the whole window behind the panel before the panel is drawn over it.
  ui::chrome::shell::scrim(kit.scene, kit.base, bounds, kit.theme, 0.45);
  paint_panel_chrome(kit.scene, {panel, kit.theme.radius.large}, kit.theme, kit.base);
  auto heading = kit.body();
  heading.weight = ui::text_render::Weight::Bold;
  kit.text("Document settings", heading, c.text, panel.x0 + m.space_xl, panel.y0 + m.space_xl);

  // Uses the same formula as the layout's row height, so each caption is centred on the first row
  // of its group.
  const double row_height = std::max(m.label_line_height + m.space_s, 26.0);
  static constexpr std::array<std::string_view, 3> kGroups = {"Currency", "Date", "Time"};
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    kit.text(kGroups[g], kit.label(), c.text_muted, panel.x0 + m.space_xl,
             middle_y(rects.settings_group_y[g], row_height, m.label_line_height));
  }

  const double radius = kit.theme.radius.small;
  for (std::size_t k = 0; k < options.size(); ++k) {
    const SettingsOptionHit& option = options[k];
    // Each option is compared with the view's current value for its own group, and the matching
    // one gets the accent fill.
    const std::uint8_t chosen = option.group == SettingsGroup::Currency ? view.currency
                                : option.group == SettingsGroup::Date   ? view.date
                                                                        : view.clock;
    ui::Color label_color = c.text;
    if (option.value == chosen) {
      kit.fill_rounded(option.rect, radius, c.accent);
      label_color = ui::tokens::text_on_accent(kit.theme);
    } else {
      kit.card(option.rect, c.panel, radius);
    }
    // cursor counts options in layout order: the currency group, then date, then clock. The ring
    // is text-coloured on the accent-filled chosen option and accent-coloured elsewhere, so it
    // stands out on either.
    if (view.cursor == k) {
      const ui::Color ring = option.value == chosen ? c.text : c.accent;
      kit.stroke(2.0, ui::RoundedRect{option.rect, radius}, ring);
    }
    kit.centred_text(settings_option_label(option.group, option.value), kit.label(), label_color,
                     option.rect, m.label_line_height);
  }
  // The footer sits one small line plus xl above the panel's bottom edge, in the space layout
  // reserved below the last row.
  kit.text(fmt::format("Applies to this workbook. Active cell: {}", view.active_format_label),
           kit.small(), c.text_muted, panel.x0 + m.space_xl,
           panel.y1 - m.space_xl - m.small_line_height);
}

}  // namespace quillo
