#pragma once
// The theme: colour roles, the four text sizes, five spacings, three corner radii and the
// scale factor that every drawing operation reads.

#include <array>

#include "runtime/ui/color.h"

namespace zarn::ui::tokens {

struct Colors {
  Color surface;  // content ground: grid, formula box, editors
  Color panel;    // bands and chrome: toolbar, headers, tabs, tracks
  Color text;
  Color text_muted;
  Color text_faint;
  Color accent;
  Color error;
  Color grid_line;
  Color thumb;         // scrollbar thumbs
  Color panel_ground;  // popup panels
  Color panel_border;
  Color shadow;  // panel shadows, full strength
  Color scrim;   // modal wash, full strength
};

struct TextSizes {
  float small = 10.0f;
  float label = 12.0f;
  float body = 14.0f;
  float large = 16.0f;
  // In order of size, for callers that address them by position.
  std::array<float, 4> all() const { return {small, label, body, large}; }
};

struct Spacing {
  double xs = 4.0;
  double s = 8.0;
  double m = 12.0;
  double l = 16.0;
  double xl = 24.0;
  std::array<double, 5> all() const { return {xs, s, m, l, xl}; }
};

struct Radii {
  double small = 6.0;
  double medium = 10.0;
  double large = 14.0;
};

struct Theme {
  Colors colors;
  TextSizes text;
  Spacing space;
  Radii radius;
  double scale = 1.0;
};

// The light theme the toolkit ships with; screenshots use it unchanged.
Theme light_theme();

const Colors& colors(const Theme& theme);

// Derived colours.
// Text drawn on the accent colour: white or near-black, whichever contrasts more.
Color text_on_accent(const Theme& theme);
// A quiet chip of the accent colour laid over `background` (opaque result).
Color accent_chip(const Theme& theme, const Color& background);
// A one-pixel edge that separates `background` from its neighbour: darker on light grounds,
// lighter on dark ones.
Color edge_color(const Color& background);

}  // namespace zarn::ui::tokens
