#pragma once
// Fitting column widths to the texts their cells show.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "grid/grid_view.h"
#include "runtime/ui/text_render.h"

namespace quillo {

// Widens each column without a user width to its widest text plus padding, between the
// default width and three times it; installing them lays the grid out again and leaves the
// layout clean. Measures every cell and keeps what it measured in the grid's fit state.
void fit_column_widths(GridView& grid, const zarn::ui::text_render::TextRenderer& renderer);

// The same widths after a patch, measuring only the cells patched since the last fit and
// refitting only their columns.
void refit_changed_columns(GridView& grid, const zarn::ui::text_render::TextRenderer& renderer);

// Whichever of the two the grid needs before it is painted: all columns when the layout is
// dirty (new sheet, zoom, metrics, formula view), else the patched ones, else nothing.
void fit_columns_as_needed(GridView& grid, const zarn::ui::text_render::TextRenderer& renderer);

// The widths of the printable ASCII characters, each shaped alone.
std::vector<double> ascii_advances(const zarn::ui::text_render::TextRenderer& renderer, float size);
// A width that no shaping of `text` reaches: its characters' own widths (`advances`, as
// above), each with a pixel to spare for kerning and rounding. None for text beyond printable
// ASCII, whose shaping may take other fonts.
std::optional<double> ascii_width_bound(std::span<const double> advances, std::string_view text);

// The text a cell shows: its raw input in formula view, else its value in its format.
std::string cell_shown_text(const GridView& grid, const CellCoord& cell, const CellValue& value);

}  // namespace quillo
