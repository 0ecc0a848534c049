#pragma once
// The state of one recalculation: the sheet's stored cells, their values so far and the cells
// under evaluation. One context belongs to one thread for one recalculation.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formula/cell_index.h"
#include "model/cell_value.h"

namespace quillo {

enum class CellState : std::uint8_t { Pending, InProgress, Done };

class EvalContext {
 public:
  // `inputs` holds the raw input of every slot of `index`; both outlive the context.
  EvalContext(const CellIndex& index, std::span<const std::string_view> inputs)
      : index_(index), inputs_(inputs), values_(index.size()), states_(index.size()) {}

  const CellIndex& index() const { return index_; }
  std::string_view input(std::size_t slot) const { return inputs_[slot]; }
  CellValue& value(std::size_t slot) { return values_[slot]; }
  CellState& state(std::size_t slot) { return states_[slot]; }

  // Native nesting of expressions and formula cells now on the stack.
  int depth = 0;
  // Slots of the formula cells being evaluated natively, outermost first.
  std::vector<std::uint32_t> native_chain;

  std::vector<CellValue> take_values() { return std::move(values_); }

 private:
  const CellIndex& index_;
  std::span<const std::string_view> inputs_;
  std::vector<CellValue> values_;
  std::vector<CellState> states_;
};

}  // namespace quillo
