#pragma once
// Painting of the shell's recurring surfaces: popup panels with their shadow, cards, the
// modal scrim, the selection tiers of list rows and hairline edges.

#include <optional>

#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/tokens.h"

namespace zarn::ui::chrome {

namespace shell {

// A soft shadow below a panel, scaled by `opacity` (0 draws nothing).
void panel_shadow(scene::Scene& scene, const Affine& transform, const RoundedRect& panel,
                  const tokens::Theme& theme, double opacity);
Color panel_ground(const tokens::Theme& theme);
Color panel_border(const tokens::Theme& theme);
// Shadow, ground and a one-pixel border: a popup panel.
void panel(scene::Scene& scene, const Affine& transform, const RoundedRect& panel,
           const tokens::Theme& theme);
// Washes `rect` with the scrim colour at `alpha`, dimming what lies behind a modal.
void scrim(scene::Scene& scene, const Affine& transform, const Rect& rect,
           const tokens::Theme& theme, double alpha);

// How a list row looks by state: a fill (alpha 0 when the row is plain) and maybe an outline.
struct SelectionTier {
  Color fill;
  std::optional<Color> outline;
};
SelectionTier selection_tier(const tokens::Theme& theme, bool selected, bool hovered);

}  // namespace shell

namespace surface {

// A filled rounded rectangle with a hairline edge of its own edge colour.
void card(scene::Scene& scene, const Affine& transform, const Rect& rect, const Color& color,
          double radius);
Color edge_color(const Color& background);
// The outline along which a one-pixel stroke stays inside the shape: inset by half a pixel.
RoundedRect edge_outline(const RoundedRect& shape);

}  // namespace surface

}  // namespace zarn::ui::chrome
