/*
 * Implements PaintKit's helpers. Each text style takes one size from the metrics and a fixed line
 * height. Every draw goes through the kit's scene with its base transform, so callers give
 * positions in logical units. Text is placed by translating the base transform, not by moving the
 * scene.
 */
#include "shell/paint_kit.h"

#include "runtime/ui/chrome.h"

namespace quillo {

namespace ui = zarn::ui;
namespace text_render = zarn::ui::text_render;

namespace {

text_render::TextStyle sized(float size,
                             text_render::Weight weight = text_render::Weight::Regular) {
  return text_render::TextStyle{.size = size, .line_height = 1.25f, .weight = weight};
}

}  // namespace

text_render::TextStyle PaintKit::small() const {
  return sized(metrics.small_font_size);
}
text_render::TextStyle PaintKit::label(text_render::Weight weight) const {
  return sized(metrics.label_font_size, weight);
}
text_render::TextStyle PaintKit::body() const {
  return sized(metrics.body_font_size);
}
text_render::TextStyle PaintKit::large() const {
  return sized(metrics.large_font_size);
}

double PaintKit::measure_width(std::string_view text, const text_render::TextStyle& style) const {
  return renderer.measure(text, style).width;
}

void PaintKit::text(std::string_view text, const text_render::TextStyle& style,
                    const ui::Color& color, double x, double y) const {
  // Empty text returns before reaching the renderer, so callers may pass empty labels.
  if (text.empty()) return;
  // pre_translate moves the origin to (x, y), the top-left corner of the line box.
  renderer.draw(scene, text, style, color, base.pre_translate(x, y));
}

void PaintKit::centred_text(std::string_view text, const text_render::TextStyle& style,
                            const ui::Color& color, const ui::Rect& rect,
                            double line_height) const {
  // For a rect spanning x 0 to 100 and a width of 40, x = 50 − 20 = 30.
  const double width = measure_width(text, style);
  this->text(text, style, color, rect.center().x - width / 2.0,
             middle_y(rect.y0, rect.height(), line_height));
}

void PaintKit::fill(const ui::scene::Shape& shape, const ui::Color& color) const {
  scene.fill(base, shape, color);
}

void PaintKit::fill_rounded(const ui::Rect& rect, double radius, const ui::Color& color) const {
  scene.fill(base, ui::RoundedRect{rect, radius}, color);
}

void PaintKit::card(const ui::Rect& rect, const ui::Color& color, double radius) const {
  ui::chrome::surface::card(scene, base, rect, color, radius);
}

void PaintKit::stroke(double width, const ui::scene::Shape& shape, const ui::Color& color) const {
  scene.stroke(ui::scene::Stroke::solid(width), base, shape, color);
}

}  // namespace quillo
