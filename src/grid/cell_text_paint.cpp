#include "grid/cell_text_paint.h"

#include <algorithm>
#include <cmath>

namespace quillo {

namespace scene = zarn::ui::scene;

namespace {

// No glyph of the grid's fonts is narrower than this share of the font size (the thinnest,
// "i", "l" and "'", take about a quarter).
constexpr double kNarrowestGlyph = 0.2;

bool starts_char(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The part of `text` that can show in `width`: at most as many characters as the narrowest
// glyphs would fill, from the start, or from the end for text aligned to the right. A cell can
// hold thousands of characters; laying out only what shows keeps a frame quick.
std::string_view visible_part(std::string_view text, double width, float font_size, bool from_end) {
  const double narrowest = std::max(static_cast<double>(font_size) * kNarrowestGlyph, 1.0);
  const double fit = std::ceil(width / narrowest) + 2.0;
  if (!(fit < static_cast<double>(text.size()))) return text;
  auto chars = static_cast<std::size_t>(fit);
  if (from_end) {
    std::size_t start = text.size();
    while (start > 0 && chars > 0) {
      --start;
      if (starts_char(text[start])) --chars;
    }
    return text.substr(start);
  }
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    if (starts_char(text[end]) && chars-- == 0) break;
  }
  return text.substr(0, end);
}

}  // namespace

void paint_cell_text(const GridView& grid, scene::Scene& scene, const zarn::ui::Affine& transform,
                     const zarn::ui::text_render::TextRenderer& renderer, std::string_view text,
                     const CellTextStyle& style, const Rect& box, bool right_align,
                     double line_height) {
  // A pixel of air on each side keeps the text off the grid lines.
  const Rect clip{box.x0 + 1.0, box.y0, box.x1 - 1.0, box.y1};
  if (clip.width() <= 2.0) return;
  text = visible_part(text, clip.width(), style.font_size, right_align);
  const double width = renderer.measure_width(text, style.font_size);
  const double y = box.y0 + (box.height() - line_height) / 2.0;
  const double x = right_align ? box.x1 - 6.0 - width : box.x0 + 6.0 * grid.geometry().zoom();
  scene.push_layer(scene::Blend::Normal, 1.0, transform, clip);
  renderer.draw_sized(scene, text, style.color, transform.pre_translate(x, y), style.font_size);
  scene.pop_layer();
}

}  // namespace quillo
