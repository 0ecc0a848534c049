#pragma once
// The index of a sheet's stored cells, built straight from its inputs, with each input's text
// read in place at its cell's slot.

#include <cstdint>
#include <string_view>
#include <vector>

#include "formula/cell_index.h"
#include "formula/sheet_inputs.h"

namespace quillo {

// The input text of every slot of an index, read from the sheet's inputs where they lie: the
// entry of slot i is the i-th when the inputs are in row order, else it is recorded per slot.
// Valid while the inputs neither move nor relocate their entries (`SheetInputs::relocations`).
class SlotTexts {
 public:
  std::size_t size() const { return size_; }
  std::string_view operator[](std::size_t slot) const {
    return entries_[positions_.empty() ? slot : positions_[slot]].second;
  }

 private:
  friend class SlotTextsBuilder;
  const SheetInputs::value_type* entries_ = nullptr;
  std::size_t size_ = 0;
  std::vector<std::uint32_t> positions_;  // entry of each slot; empty when slot i is entry i
};

// Returns the index of `inputs` and points `texts` at the input of each of its slots.
CellIndex index_inputs(const SheetInputs& inputs, SlotTexts& texts);

}  // namespace quillo
