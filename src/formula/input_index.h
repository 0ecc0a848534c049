#pragma once
// The index of a sheet's stored cells, built straight from its inputs, with each input's text
// placed at its cell's slot.

#include <string_view>
#include <vector>

#include "formula/cell_index.h"
#include "formula/sheet_inputs.h"

namespace quillo {

// `texts` receives the text of every slot of the returned index; the views point into `inputs`.
CellIndex index_inputs(const SheetInputs& inputs, std::vector<std::string_view>& texts);

}  // namespace quillo
