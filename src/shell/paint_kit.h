#pragma once
// What every painter of the shell draws with: the frame's scene and base transform, the text
// renderer, the theme and the installed metrics, with the few text placements they share.

#include <string_view>

#include "grid/ui_metrics.h"
#include "runtime/ui/color.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace quillo {

struct PaintKit {
  zarn::ui::scene::Scene& scene;
  zarn::ui::Affine base;
  const zarn::ui::text_render::TextRenderer& renderer;
  const zarn::ui::tokens::Theme& theme;
  const UiMetrics& metrics;

  const zarn::ui::tokens::Colors& colors() const { return theme.colors; }

  // The shell's four text sizes (already resolved), line height 1.25.
  zarn::ui::text_render::TextStyle small() const;
  zarn::ui::text_render::TextStyle label(
      zarn::ui::text_render::Weight weight = zarn::ui::text_render::Weight::Regular) const;
  zarn::ui::text_render::TextStyle body() const;
  zarn::ui::text_render::TextStyle large() const;

  double measure_width(std::string_view text, const zarn::ui::text_render::TextStyle& style) const;
  // Text with its line box's top-left corner at (x, y).
  void text(std::string_view text, const zarn::ui::text_render::TextStyle& style,
            const zarn::ui::Color& color, double x, double y) const;
  // Text centred across `rect` and at the middle y of a line of `line_height` in it.
  void centred_text(std::string_view text, const zarn::ui::text_render::TextStyle& style,
                    const zarn::ui::Color& color, const zarn::ui::Rect& rect,
                    double line_height) const;

  void fill(const zarn::ui::scene::Shape& shape, const zarn::ui::Color& color) const;
  void fill_rounded(const zarn::ui::Rect& rect, double radius, const zarn::ui::Color& color) const;
  // The toolkit's card surface.
  void card(const zarn::ui::Rect& rect, const zarn::ui::Color& color, double radius) const;
  void stroke(double width, const zarn::ui::scene::Shape& shape,
              const zarn::ui::Color& color) const;
};

// The y at which a line of `line_height` sits in the middle of a row from y0 of height h.
inline double middle_y(double y0, double h, double line_height) {
  return y0 + (h - line_height) / 2.0;
}

}  // namespace quillo
