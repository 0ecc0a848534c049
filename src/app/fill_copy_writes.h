#pragma once
// The writes of fill down and fill right: the selection's first row (or column) copied over
// the rest of it, formulas shifted by the distance and the source's stored format kept.

#include <cstddef>
#include <vector>

#include "actions/action_types.h"
#include "grid/grid_view.h"

namespace quillo {

// Each listing stops after `cap` writes, so a whole-column selection is never listed in full;
// a cap above what an action may carry lets validation refuse the command.
std::vector<CellWrite> fill_down_writes(const GridView& grid, CellBounds bounds, std::size_t cap);
std::vector<CellWrite> fill_right_writes(const GridView& grid, CellBounds bounds, std::size_t cap);

}  // namespace quillo
