// The sheet tabs and the "+" button.

#include <algorithm>
#include <utility>

#include "runtime/ui/chrome.h"
#include "shell/tab_menu.h"
#include "shell/window_paint.h"

namespace quillo {

namespace ui = zarn::ui;

void paint_sheet_tabs(const PaintKit& kit, const ShellRects& rects,
                      std::span<const SheetTabHit> tabs, const TabStripView& view) {
  const auto& c = kit.colors();
  const UiMetrics& m = kit.metrics;
  const double radius = kit.theme.radius.small;
  const Rect& band = rects.tab_band;
  kit.fill(band, c.panel);
  // A one-unit line in the panel's edge colour along the band's top.
  kit.fill(Rect{band.x0, band.y0, band.x1, band.y0 + 1.0}, ui::tokens::edge_color(c.panel));
  for (const SheetTabHit& tab : tabs) {
    const Rect& r = tab.rect;
    const bool active = tab.sheet == view.active_sheet;
    // Only the active tab gets a fill; inactive tabs show the band colour.
    if (active) kit.fill_rounded(r, radius, c.surface);
    std::optional<std::uint32_t> colour;
    // Sheets past the end of tab_colors have no colour.
    if (tab.sheet < view.tab_colors.size()) colour = view.tab_colors[tab.sheet];
    // A 3-unit strip at the foot of the tab, inset by space_xs. A set tab colour wins, otherwise
    // the active tab gets the accent, otherwise nothing is drawn.
    const Rect strip{r.x0 + m.space_xs, r.y1 - 3.0, r.x1 - m.space_xs, r.y1};
    if (colour) {
      kit.fill(strip, tab_color_rgba(*colour));
    } else if (active) {
      kit.fill(strip, c.accent);
    }
    const std::string_view name =
        tab.sheet < view.sheet_names.size() ? std::string_view(view.sheet_names[tab.sheet]) : "";
    const auto style =
        kit.label(active ? ui::text_render::Weight::Semibold : ui::text_render::Weight::Regular);
    // Elides to the tab width less space_m on each side, clamped at zero for tabs narrower than
    // that.
    const std::string shown =
        kit.renderer.elide_to_width(name, style, std::max(r.width() - 2.0 * m.space_m, 0.0));
    kit.centred_text(shown, style, active ? c.text : c.text_muted, r, m.label_line_height);
  }
  // The strip's scroll buttons, when the tabs do not all fit.
  for (const auto& [button, arrow] : {std::pair{rects.tabs_back, "‹"}, {rects.tabs_forward, "›"}}) {
    // An empty rectangle means that scroll button is hidden.
    if (button.is_empty()) continue;
    kit.card(button, c.surface, radius);
    kit.centred_text(arrow, kit.label(), c.text_muted, button, m.label_line_height);
  }
  const Rect& plus = rects.plus;
  kit.card(plus, c.surface, radius);
  // Centres the glyph using the "+" size measured at the large text size, not the label line
  // height.
  kit.text("+", kit.large(), c.text_muted, plus.center().x - m.plus_width / 2.0,
           plus.y0 + (plus.height() - m.plus_height) / 2.0);
}

}  // namespace quillo
