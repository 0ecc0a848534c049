/*
 * Paints shared shell surfaces straight into a scene: panel stacks its shadow, ground fill and
 * inset hairline border in that order, and card fills a shape and edges it with a faded edge
 * colour. selection_tier only picks colours; callers do the painting.
 */
#include "runtime/ui/chrome.h"

#include <algorithm>

namespace zarn::ui::chrome {

namespace shell {

void panel_shadow(scene::Scene& scene, const Affine& transform, const RoundedRect& panel,
                  const tokens::Theme& theme, double opacity) {
  // Written as !(opacity > 0) so that NaN draws nothing, as do zero and negatives.
  if (!(opacity > 0.0)) return;
  // Three widening rings below the panel approximate a blur without an image filter.
  constexpr int kRings = 3;
  // Outermost ring first: spreads 6, 4 and 2, each shifted 2 down; at opacity 1 their alphas are
  // 1/2, 1/3 and 1/4 of the shadow colour.
  for (int i = kRings; i >= 1; --i) {
    double spread = 2.0 * i;
    Rect r{panel.rect.x0 - spread, panel.rect.y0 - spread + 2.0, panel.rect.x1 + spread,
           panel.rect.y1 + spread + 2.0};
    double alpha = std::min(opacity, 1.0) / (kRings + 1.0 - i + 1.0);
    scene.fill(transform, RoundedRect{r, panel.radius + spread},
               theme.colors.shadow.multiply_alpha(alpha));
  }
}

Color panel_ground(const tokens::Theme& theme) {
  return theme.colors.panel_ground;
}
Color panel_border(const tokens::Theme& theme) {
  return theme.colors.panel_border;
}

void panel(scene::Scene& scene, const Affine& transform, const RoundedRect& shape,
           const tokens::Theme& theme) {
  panel_shadow(scene, transform, shape, theme, 1.0);
  scene.fill(transform, shape, panel_ground(theme));
  scene::Stroke border = scene::Stroke::solid(1.0);
  scene.stroke(border, transform, surface::edge_outline(shape), panel_border(theme));
}

void scrim(scene::Scene& scene, const Affine& transform, const Rect& rect,
           const tokens::Theme& theme, double alpha) {
  scene.fill(transform, rect, theme.colors.scrim.multiply_alpha(alpha));
}

SelectionTier selection_tier(const tokens::Theme& theme, bool selected, bool hovered) {
  const Color& accent = theme.colors.accent;
  // Hover on a selected row only strengthens the accent; hover alone washes the row with 6 % of
  // the text colour and has no outline.
  if (selected && hovered) return {accent.multiply_alpha(0.22), accent.multiply_alpha(0.5)};
  if (selected) return {accent.multiply_alpha(0.16), accent.multiply_alpha(0.4)};
  if (hovered) return {theme.colors.text.multiply_alpha(0.06), std::nullopt};
  return {Color::transparent(), std::nullopt};
}

}  // namespace shell

namespace surface {

void card(scene::Scene& scene, const Affine& transform, const Rect& rect, const Color& color,
          double radius) {
  RoundedRect shape{rect, radius};
  scene.fill(transform, shape, color);
  // Rectangles two pixels or less in either dimension get only the fill.
  if (rect.width() > 2.0 && rect.height() > 2.0) {
    scene.stroke(scene::Stroke::solid(1.0), transform, edge_outline(shape),
                 edge_color(color).multiply_alpha(0.6));
  }
}

Color edge_color(const Color& background) {
  return tokens::edge_color(background);
}

RoundedRect edge_outline(const RoundedRect& shape) {
  // The radius shrinks with the inset and is held at zero so square corners stay square.
  return {shape.rect.inset(0.5), std::max(0.0, shape.radius - 0.5)};
}

}  // namespace surface

}  // namespace zarn::ui::chrome
