/*
 * Collects every string the shell's layout sizes and measures each with the frame's renderer and
 * theme into a UiMetrics, whose label widths are keyed by text. Because the key is the exact
 * string, each label is listed as it is shown: toolbar labels with their menu suffix, sheet names
 * as they are. same_ui_metrics then compares a new measurement with the installed one field by
 * field, so a caller can keep the old metrics when nothing changed.
 */
#include "shell/ui_metrics_measure.h"

#include <array>

#include "grid/text_metrics.h"
#include "model/currency.h"
#include "shell/menu_command.h"
#include "shell/tab_menu.h"

namespace quillo {

namespace text_render = zarn::ui::text_render;

std::vector<std::string> measured_labels(std::span<const std::string> sheet_names,
                                         const EffectiveConventions& conventions) {
  std::vector<std::string> out;
  for (const ToolbarButton& button : toolbar_buttons()) {
    out.push_back(label_with_suffix(button.label, button.menu != ToolbarMenu::None));
  }
  // "More" is added on its own with its menu suffix, apart from the toolbar button list.
  out.push_back(label_with_suffix("More", true));
  // Sheet names change with the document, so the list must be rebuilt when they change.
  out.insert(out.end(), sheet_names.begin(), sheet_names.end());
  for (const std::string& label : tab_menu_labels()) out.push_back(label);
  out.emplace_back("Colour");
  for (const MenuItem& item : file_menu_items()) out.emplace_back(item.label);
  // The format menu's items depend on the conventions, so a change of convention changes the list.
  for (const MenuItem& item : format_menu_items(conventions)) out.emplace_back(item.label);
  // Both variants of the More menu are listed, so widths exist for whichever one layout builds.
  for (const MenuItem& item : more_menu_items(false)) out.emplace_back(item.label);
  for (const MenuItem& item : more_menu_items(true)) out.emplace_back(item.label);
  // The settings panel's options and its three group captions, the same strings
  // layout_settings_panel measures.
  out.emplace_back("Default");
  for (const Currency currency : kAllCurrencies) out.emplace_back(currency_code(currency));
  for (std::string_view label :
       {"ISO", "US", "EU", "Long", "24-hour", "12-hour", "Currency", "Date", "Time"}) {
    out.emplace_back(label);
  }
  return out;
}

UiMetrics measure_ui_metrics(const text_render::TextRenderer& renderer,
                             const zarn::ui::tokens::Theme& theme,
                             std::span<const std::string> labels) {
  // The theme's first four text sizes serve as small, label, body and large, in that order.
  const auto sizes = theme.text.all();
  const text_render::TextStyle a = sized_text_style(renderer, sizes[0]);
  const text_render::TextStyle b = sized_text_style(renderer, sizes[1]);
  const text_render::TextStyle c = sized_text_style(renderer, sizes[2]);
  const text_render::TextStyle d = sized_text_style(renderer, sizes[3]);
  // Labels are measured in the semibold label style, the weight the active sheet tab is painted
  // in.
  const text_render::TextStyle b_weighted = b.with_weight(text_render::Weight::Semibold);
  const text_render::TextStyle c_styled = c.styled();

  UiMetrics m;
  m.scale = renderer.text_scale();
  // Line heights come from measuring "Ag", a capital plus a descender, at each size.
  m.small_line_height = renderer.measure("Ag", a).height;
  m.label_line_height = renderer.measure("Ag", b).height;
  m.body_line_height = renderer.measure("Ag", c).height;
  m.fx_width = renderer.measure("fx", c_styled).width;
  m.name_box_sample_width = renderer.measure("ZZ999:ZZ999", b_weighted).width;
  const zarn::ui::Size plus = renderer.measure("+", d);
  m.plus_width = plus.width;
  m.plus_height = plus.height;
  const auto space = theme.space.all();
  m.space_xs = space[0];
  m.space_s = space[1];
  m.space_m = space[2];
  m.space_l = space[3];
  m.space_xl = space[4];
  m.small_font_size = a.size;
  m.label_font_size = b.size;
  m.body_font_size = c.size;
  m.large_font_size = d.size;
  m.grid = measure_grid_text_metrics(renderer, theme);
  // Repeated labels, such as a sheet named like a menu item, share one key and one width.
  for (const std::string& label : labels) {
    m.label_widths[label] = renderer.measure(label, b_weighted).width;
  }
  return m;
}

bool same_ui_metrics(const UiMetrics& a, const UiMetrics& b) {
  // Floating-point fields are compared with ==, so any change in a measurement counts; a field
  // left out of this list could never trigger new metrics.
  return a.scale == b.scale && a.small_line_height == b.small_line_height &&
         a.label_line_height == b.label_line_height && a.body_line_height == b.body_line_height &&
         a.fx_width == b.fx_width && a.name_box_sample_width == b.name_box_sample_width &&
         a.plus_width == b.plus_width && a.plus_height == b.plus_height &&
         a.space_xs == b.space_xs && a.space_s == b.space_s && a.space_m == b.space_m &&
         a.space_l == b.space_l && a.space_xl == b.space_xl &&
         a.small_font_size == b.small_font_size && a.label_font_size == b.label_font_size &&
         a.body_font_size == b.body_font_size && a.large_font_size == b.large_font_size &&
         a.label_widths == b.label_widths && a.grid == b.grid;
}

}  // namespace quillo
