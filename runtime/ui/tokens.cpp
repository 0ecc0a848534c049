/*
 * Builds the light theme by filling every colour role, leaving sizes, spacings, radii and scale at
 * their defaults. It also derives colours from a theme or a background: luma thresholds pick a
 * target, and mixing happens at full opacity.
 */
#include "runtime/ui/tokens.h"

namespace zarn::ui::tokens {

Theme light_theme() {
  Theme theme;
  theme.colors = Colors{
      .surface = Color::rgb8(255, 255, 255),
      .panel = Color::rgb8(244, 245, 247),
      .text = Color::rgb8(31, 35, 40),
      .text_muted = Color::rgb8(89, 99, 110),
      .text_faint = Color::rgb8(140, 149, 159),
      .accent = Color::rgb8(47, 111, 235),
      .error = Color::rgb8(209, 36, 47),
      .grid_line = Color::rgb8(208, 215, 222),
      .thumb = Color::rgb8(175, 184, 193),
      .panel_ground = Color::rgb8(255, 255, 255),
      .panel_border = Color::rgb8(208, 215, 222),
      .shadow = Color::rgb8(0, 0, 0, 56),
      .scrim = Color::rgb8(15, 20, 25),
  };
  return theme;
}

const Colors& colors(const Theme& theme) {
  return theme.colors;
}

Color text_on_accent(const Theme& theme) {
  // An accent luma above 0.6 gets near-black text, otherwise white.
  return theme.colors.accent.luma() > 0.6 ? Color::rgb8(20, 20, 20) : Color::white();
}

Color accent_chip(const Theme& theme, const Color& background) {
  // Both colours are made opaque before mixing with factor 0.14, so the chip is opaque whatever
  // the background's alpha.
  return background.with_alpha(1.0).mix(theme.colors.accent.with_alpha(1.0), 0.14);
}

Color edge_color(const Color& background) {
  // Grounds with luma above 0.5 mix towards black, others towards white, with factor 0.12 on an
  // opaque copy.
  Color target = background.luma() > 0.5 ? Color::black() : Color::white();
  return background.with_alpha(1.0).mix(target, 0.12);
}

}  // namespace zarn::ui::tokens
