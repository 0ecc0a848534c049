#pragma once
// Painting the grid view into the frame's scene: cells, selection, grid lines, fill feedback,
// reference outlines, headers, scrollbars and the in-cell editor. Only what lies in the
// visible window is visited.

#include "grid/grid_view.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace quillo {

// Paints the whole grid view. When the layout is dirty the column widths are fitted to the
// cell texts first, which is the only change it makes to the grid.
void paint_grid(GridView& grid, zarn::ui::scene::Scene& scene, const zarn::ui::Affine& base,
                const zarn::ui::text_render::TextRenderer& renderer,
                const zarn::ui::tokens::Theme& theme);

}  // namespace quillo
