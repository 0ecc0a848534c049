#pragma once
// A theme whose colour roles are all different, so a pixel probe tells which role painted it.

#include "runtime/ui/tokens.h"

namespace zarn::ui::testing {

inline tokens::Theme probe_theme() {
  tokens::Theme theme = tokens::light_theme();
  theme.colors.surface = Color::rgb8(250, 250, 250);
  theme.colors.panel = Color::rgb8(200, 200, 200);
  theme.colors.text = Color::rgb8(10, 10, 10);
  theme.colors.text_muted = Color::rgb8(90, 90, 90);
  theme.colors.text_faint = Color::rgb8(150, 150, 150);
  theme.colors.accent = Color::rgb8(0, 0, 255);
  theme.colors.error = Color::rgb8(255, 0, 0);
  theme.colors.grid_line = Color::rgb8(0, 255, 0);
  theme.colors.thumb = Color::rgb8(255, 255, 0);
  theme.colors.panel_ground = Color::rgb8(0, 255, 255);
  theme.colors.panel_border = Color::rgb8(255, 0, 255);
  theme.colors.shadow = Color::rgb8(0, 0, 0, 80);
  theme.colors.scrim = Color::rgb8(128, 0, 0);
  return theme;
}

}  // namespace zarn::ui::testing
