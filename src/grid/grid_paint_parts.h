#pragma once
// The pieces of paint_grid that stand apart: the header bands and the in-cell editor.

#include "grid/grid_view.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace quillo {

// Both header bands and the corner box above the row header; the headers of every selected
// column and row are highlighted.
void paint_grid_headers(const GridView& grid, zarn::ui::scene::Scene& scene,
                        const zarn::ui::Affine& base,
                        const zarn::ui::text_render::TextRenderer& renderer,
                        const zarn::ui::tokens::Theme& theme);

// The in-cell editor box, grown over empty neighbours to fit its text, with its selection,
// coloured formula text and caret. Nothing when no editor is open or its cell is out of view.
void paint_cell_editor(const GridView& grid, zarn::ui::scene::Scene& scene,
                       const zarn::ui::Affine& base,
                       const zarn::ui::text_render::TextRenderer& renderer,
                       const zarn::ui::tokens::Theme& theme);

}  // namespace quillo
