#pragma once
// One sheet as read from the workbook document: plain owned data that can leave the UI thread.

#include <string>

#include "model/cell_map.h"

namespace quillo {

template <class Value>
using SheetCellMap = CellMap<Value>;

struct SheetContents {
  std::string name;                      // empty when the sheet has no name
  SheetCellMap<std::string> raw_inputs;  // non-empty inputs only
  SheetCellMap<NumberFormat> formats;    // formats other than General only
  // Every cell stored under the key cell_key gives it, so one key holds all of a cell.
  bool canonical_keys = true;
};

}  // namespace quillo
