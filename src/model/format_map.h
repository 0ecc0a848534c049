#pragma once
// The number formats that cells of one sheet carry themselves (General is never stored).

#include <unordered_map>

#include "model/cell_address.h"
#include "model/number_format.h"

namespace quillo {

using FormatMap = std::unordered_map<CellCoord, NumberFormat, CellCoordHash>;

}  // namespace quillo
