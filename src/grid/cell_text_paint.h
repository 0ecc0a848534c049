#pragma once
// One cell's text: aligned in its box and clipped to it, never elided.

#include <string_view>

#include "grid/grid_view.h"
#include "runtime/ui/color.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/text_render.h"

namespace quillo {

struct CellTextStyle {
  zarn::ui::Color color;
  float font_size = 14.0f;  // resolved pixel size
};

// Draws `text` vertically centred on a line of `line_height` in `box`, inset by 6 pixels from
// the side it is aligned to. Nothing is drawn in a box too narrow to show any of it.
void paint_cell_text(const GridView& grid, zarn::ui::scene::Scene& scene,
                     const zarn::ui::Affine& transform,
                     const zarn::ui::text_render::TextRenderer& renderer, std::string_view text,
                     const CellTextStyle& style, const Rect& box, bool right_align,
                     double line_height);

}  // namespace quillo
