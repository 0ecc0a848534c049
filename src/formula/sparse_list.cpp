/*
 * Turns one formula argument into a SparseList. A range becomes the positions and value pointers
 * of the cells walk_range_values visits, with the range's cell count as its length. Anything else
 * is evaluated once and becomes one value at position 0.
 */
#include "formula/sparse_list.h"

#include "formula/arguments.h"

namespace quillo {

SparseList flatten_sparse(EvalContext& ctx, const Expr& arg) {
  SparseList list;
  // expr_cell_range is asked only for Range expressions; when it gives nothing, the argument falls
  // through and is evaluated as one value.
  if (const auto range =
          arg.kind() == Expr::Kind::Range ? expr_cell_range(ctx, arg) : std::nullopt) {
    list.length_ = range->cell_count();
    walk_range_values(ctx, *range, [&](std::uint64_t position, const CellValue& value) {
      list.positions_.push_back(position);
      list.values_.push_back(&value);
      return true;
    });
    return list;
  }
  list.single_ = evaluate_expr(ctx, arg);
  list.length_ = 1;
  list.positions_.push_back(0);
  return list;
}

}  // namespace quillo
