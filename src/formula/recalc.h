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
  SheetValues(CellIndex index, std::vector<CellValue> values, bool cycle_free = false)
      : index_(std::move(index)), values_(std::move(values)), cycle_free_(cycle_free) {}

  std::size_t size() const { return values_.size(); }
  // Nothing for a cell without input.
  const CellValue* find(std::uint32_t col, std::uint32_t row) const {
    const auto slot = index_.find(col, row);
    return slot ? &values_[*slot] : nullptr;
  }
  // Entries in row-major order.
  CellCoord key_at(std::size_t i) const { return index_.key(i); }
  const CellValue& value_at(std::size_t i) const { return values_[i]; }
  // Whether no formula reads itself through its references; false when not known.
  bool cycle_free() const { return cycle_free_; }

 private:
  friend class IncrementalRecalc;  // keeps one SheetValues up to date edit by edit
  CellIndex index_;
  std::vector<CellValue> values_;
  bool cycle_free_ = false;
};

class EvalContext;

// Evaluates the slots of `roots` that are not Done yet, each formula after the formulas it
// references, on the evaluation stack; no other slot is pending. Answers whether some of them
// lie on a cycle of references or read one; those are evaluated last, as recursion in row order
// would.
bool evaluate_roots(EvalContext& ctx, std::span<const std::uint32_t> roots);
// The same for every slot of the context's sheet, all pending.
bool evaluate_all(EvalContext& ctx);

// Evaluates every cell of the sheet; never fails (faults become error values of cells).
SheetValues evaluate_sheet(const SheetInputs& inputs);

}  // namespace quillo
