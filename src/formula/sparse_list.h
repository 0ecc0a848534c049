#pragma once
// One argument flattened as a list without its empty cells: the stored values with their
// positions in the row-by-row expansion, and the length of that expansion.

#include <cstdint>
#include <optional>
#include <vector>

#include "formula/evaluator.h"

namespace quillo {

class SparseList {
 public:
  std::uint64_t length() const { return length_; }
  std::size_t stored() const { return positions_.size(); }
  std::uint64_t position(std::size_t i) const { return positions_[i]; }
  const CellValue& value(std::size_t i) const { return single_ ? *single_ : *values_[i]; }

  friend SparseList flatten_sparse(EvalContext& ctx, const Expr& arg);

 private:
  std::uint64_t length_ = 0;
  std::vector<std::uint64_t> positions_;
  std::vector<const CellValue*> values_;  // into the context's cache, which never moves
  std::optional<CellValue> single_;       // the value of an argument that is not a range
};

// Evaluates a range in full, or any other argument as one value.
SparseList flatten_sparse(EvalContext& ctx, const Expr& arg);

}  // namespace quillo
