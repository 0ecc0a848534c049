#pragma once
// Pointer input over the grid: scrollbars, header-border resizing, the fill handle, header
// and cell selection, point mode, and the drags that follow a press.

#include <cstdint>
#include <optional>
#include <vector>

#include "grid/grid_view.h"

namespace quillo {

// `ctrl` is set when Control or Super is held. Returns whether the press was consumed.
bool pointer_down(GridView& grid, bool shift, bool ctrl, std::vector<GridEdit>& edits, double x,
                  double y);
bool pointer_move(GridView& grid, double x, double y);
// Ends every drag; a finished fill drag leaves its request in `fill_request`.
void pointer_up(GridView& grid);
// Opens the hit cell for editing; whether a cell was hit.
bool double_click_cell(GridView& grid, double x, double y);

// The cells a fill drag from `source` to (end_col, end_row) fills: below the source or to
// its right, never up or left.
std::optional<FillRequest> fill_target(const CellBounds& source, std::uint32_t end_col,
                                       std::uint32_t end_row);
// A whole fill drag from the current range to (col, row).
void fill_selection_to(GridView& grid, std::uint32_t col, std::uint32_t row);

}  // namespace quillo
