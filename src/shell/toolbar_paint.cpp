// The toolbar band and its buttons.

#include "runtime/ui/chrome.h"
#include "shell/window_paint.h"

namespace quillo {

namespace ui = zarn::ui;

void paint_toolbar(const PaintKit& kit, const ShellRects& rects,
                   std::span<const ToolbarButtonHit> buttons, ToolbarMenu open_menu) {
  const auto& c = kit.colors();
  const double radius = kit.theme.radius.small;
  const auto style = kit.label();
  kit.fill(rects.toolbar, c.panel);
  for (const ToolbarButtonHit& button : buttons) {
    ui::Color label_color = c.text;
    // Only a menu button whose menu is open is lit. The None check keeps command buttons, whose
    // menu is None, unlit while no menu is open.
    if (button.menu != ToolbarMenu::None && button.menu == open_menu) {
      kit.fill_rounded(button.rect, radius, c.accent);
      label_color = ui::tokens::text_on_accent(kit.theme);
    } else if (button.command == MenuCode::AutoSum) {
      // AutoSum gets an accent chip when it is not lit.
      kit.card(button.rect, ui::tokens::accent_chip(kit.theme, c.panel), radius);
    } else {
      kit.card(button.rect, c.panel, radius);
    }
    // Menu buttons carry the suffix, matching the exact strings measured_labels measured widths
    // for.
    kit.centred_text(label_with_suffix(button.label, button.menu != ToolbarMenu::None), style,
                     label_color, button.rect, kit.metrics.label_line_height);
  }
  const Rect& band = rects.toolbar;
  // A one-unit bottom edge in the panel's edge colour, drawn after the buttons.
  kit.fill(Rect{band.x0, band.y1 - 1.0, band.x1, band.y1}, ui::tokens::edge_color(c.panel));
}

}  // namespace quillo
