#pragma once
// Maps keyed by cell: the shape in which a sheet's inputs and formats travel.

#include <unordered_map>

#include "model/cell_address.h"
#include "model/number_format.h"

namespace quillo {

template <class Value>
using CellMap = std::unordered_map<CellCoord, Value, CellCoordHash>;

// The number formats that cells carry themselves (General is never stored).
using FormatMap = CellMap<NumberFormat>;

}  // namespace quillo
