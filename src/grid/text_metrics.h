#pragma once
// Measuring the grid's cell and header fonts with the toolkit's text renderer.

#include "grid/grid_types.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace quillo {

// The renderer's style of `size` with line height 1.25.
zarn::ui::text_render::TextStyle sized_text_style(
    const zarn::ui::text_render::TextRenderer& renderer, float size);

GridTextMetrics measure_grid_text_metrics(const zarn::ui::text_render::TextRenderer& renderer,
                                          const zarn::ui::tokens::Theme& theme);

}  // namespace quillo
