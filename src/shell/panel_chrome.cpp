/*
 * Paints a popup's chrome in the order shadow, ground, border, so the ground hides the shadow
 * beneath the panel and the hairline border sits on top.
 */
#include "shell/panel_chrome.h"

#include "runtime/ui/chrome.h"

namespace quillo {

namespace chrome = zarn::ui::chrome;

void paint_panel_chrome(zarn::ui::scene::Scene& scene, const zarn::ui::RoundedRect& panel,
                        const zarn::ui::tokens::Theme& theme, const zarn::ui::Affine& transform) {
  chrome::shell::panel_shadow(scene, transform, panel, theme, 1.0);
  scene.fill(transform, panel, chrome::shell::panel_ground(theme));
  zarn::ui::scene::Stroke border = zarn::ui::scene::Stroke::solid(1.0);
  border.miter_limit = 4.0;
  scene.stroke(border, transform, chrome::surface::edge_outline(panel),
               chrome::shell::panel_border(theme));
}

}  // namespace quillo
