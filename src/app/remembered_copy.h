#pragma once
// What a copy or cut remembers beyond its clipboard text, so that pasting that text again
// inside the program carries the raw inputs and formats of the copied block.

#include <cstdint>
#include <string>
#include <vector>

#include "model/number_format.h"

namespace quillo {

struct CopiedCell {
  std::string raw;      // empty when the cell has no input
  NumberFormat format;  // General when the grid holds none
};

struct RememberedCopy {
  std::vector<std::vector<CopiedCell>> block;  // row i is row origin_row + i
  std::string text;                            // what the copy put on the clipboard
  std::uint32_t origin_col = 0;
  std::uint32_t origin_row = 0;
  bool cut = false;
  // The sheet the block was taken from, so a cut clears its source there and nowhere else.
  std::string sheet_id;
};

}  // namespace quillo
