#pragma once
// The running summary of the selected numbers that the status line shows beside its message.

#include <optional>
#include <string>

#include "grid/grid_view.h"
#include "grid/sheet_cell_store.h"
#include "model/cell_map.h"
#include "model/cell_value.h"
#include "model/number_format.h"

namespace quillo {

// "Sum {}    Avg {}    Count {}" over the selected numbers, shown in the active cell's format
// when that is a number format; none for fewer than two numbers.
std::optional<std::string> selection_summary(const GridView& grid, const SheetCellStore& cells,
                                             const NumberFormat& active_cell_format);

}  // namespace quillo
