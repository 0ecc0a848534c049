#pragma once
// Keys routed to the grid: editing keys while the in-cell editor is open, navigation and
// clearing while it is closed.

#include <vector>

#include "grid/grid_view.h"
#include "runtime/ui/event.h"

namespace quillo {

// Whether the key was consumed. Keys that belong to an input method composition, and events
// that are not key presses, are left alone.
bool grid_key_press(GridView& grid, const zarn::ui::event::Event& event,
                    zarn::ui::event::Modifiers modifiers, std::vector<GridEdit>& edits);

// The cells that clearing the selection writes: every selected cell, or, for a selection
// too large to list, the selected cells that hold an input (clearing the others changes
// nothing).
std::vector<CellCoord> cells_to_clear(const GridView& grid);

}  // namespace quillo
