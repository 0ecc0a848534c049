#pragma once
// Recalculation of a whole sheet from its raw inputs.

#include <cstdint>
#include <span>
#include <vector>

#include "formula/cell_index.h"
#include "formula/sheet_inputs.h"
#include "model/cell_value.h"

namespace quillo {

// The value of every stored cell after one recalculation.
class SheetValues {
 public:
  SheetValues() = default;
  SheetValues(CellIndex index, std::vector<CellValue> values)
      : index_(std::move(index)), values_(std::move(values)) {}

  std::size_t size() const { return values_.size(); }
  // Nothing for a cell without input.
  const CellValue* find(std::uint32_t col, std::uint32_t row) const {
    const auto slot = index_.find(col, row);
    return slot ? &values_[*slot] : nullptr;
  }
  // Entries in row-major order.
  CellCoord key_at(std::size_t i) const { return index_.key(i); }
  const CellValue& value_at(std::size_t i) const { return values_[i]; }

 private:
  friend class IncrementalRecalc;  // keeps one SheetValues up to date edit by edit
  CellIndex index_;
  std::vector<CellValue> values_;
};

class EvalContext;

// Evaluates the slots of `roots` that are not Done yet, in that order, on the evaluation stack.
void evaluate_roots(EvalContext& ctx, std::span<const std::uint32_t> roots);

// Evaluates every cell of the sheet; never fails (faults become error values of cells).
SheetValues evaluate_sheet(const SheetInputs& inputs);

}  // namespace quillo
