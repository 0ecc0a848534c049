#include "grid/cell_text_paint.h"

namespace quillo {

namespace scene = zarn::ui::scene;

void paint_cell_text(const GridView& grid, scene::Scene& scene, const zarn::ui::Affine& transform,
                     const zarn::ui::text_render::TextRenderer& renderer, std::string_view text,
                     const CellTextStyle& style, const Rect& box, bool right_align,
                     double line_height) {
  // A pixel of air on each side keeps the text off the grid lines.
  const Rect clip{box.x0 + 1.0, box.y0, box.x1 - 1.0, box.y1};
  if (clip.width() <= 2.0) return;
  const double width = renderer.measure_width(text, style.font_size);
  const double y = box.y0 + (box.height() - line_height) / 2.0;
  const double x = right_align ? box.x1 - 6.0 - width : box.x0 + 6.0 * grid.geometry().zoom();
  scene.push_layer(scene::Blend::Normal, 1.0, transform, clip);
  renderer.draw_sized(scene, text, style.color, transform.pre_translate(x, y), style.font_size);
  scene.pop_layer();
}

}  // namespace quillo
