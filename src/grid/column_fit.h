#pragma once
// Fitting column widths to the texts their cells show.

#include "grid/grid_view.h"
#include "runtime/ui/text_render.h"

namespace quillo {

// Widens each column without a user width to its widest text plus padding, between the
// default width and three times it; installing them lays the grid out again and leaves the
// layout clean.
void fit_column_widths(GridView& grid, const zarn::ui::text_render::TextRenderer& renderer);

// The text a cell shows: its raw input in formula view, else its value in its format.
std::string cell_shown_text(const GridView& grid, const CellCoord& cell, const CellValue& value);

}  // namespace quillo
