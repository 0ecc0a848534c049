#pragma once
// A formula drawn with each reference in its own colour, as the in-cell editor and the
// formula bar show it.

#include <cstddef>
#include <string_view>

#include "runtime/ui/color.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/text_render.h"

namespace quillo {

// Draws `text` with its line box's top-left at (x, y). Text starting with "=" has its
// references coloured by reference_color; everything else is in `color`. Returns the x of
// the caret before character `caret_index` when `caret` is set, else `x`.
double draw_formula_text(zarn::ui::scene::Scene& scene, const zarn::ui::Affine& transform,
                         const zarn::ui::text_render::TextRenderer& renderer, std::string_view text,
                         const zarn::ui::Color& color, bool caret, std::size_t caret_index,
                         float font_size, double x, double y);

}  // namespace quillo
