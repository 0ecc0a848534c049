#pragma once
// The raw inputs of one sheet, as the workbook stores them: one text per non-empty cell.

#include <string>

#include "model/cell_map.h"

namespace quillo {

using SheetInputs = CellMap<std::string>;

}  // namespace quillo
