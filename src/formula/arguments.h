#pragma once
// How functions read their arguments. Ranges are walked over stored cells only; the empty cells
// between them are reported as counts, so results equal those of a cell-by-cell expansion
// without ever materialising it.

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "formula/cell_range.h"
#include "formula/evaluator.h"

namespace quillo {

// The cell a reference names from the formula of the cell `origin`.
inline CellCoord resolve_reference(const CellRefExpr& ref, CellCoord origin) {
  return {(ref.relative & kRelativeCol) ? origin.col + ref.col : ref.col,
          (ref.relative & kRelativeRow) ? origin.row + ref.row : ref.row};
}

// The normalised rectangle of a range or a single reference, resolved from the formula of the
// cell `origin`; nothing for other expressions.
std::optional<CellRange> expr_cell_range(const Expr& expr, CellCoord origin);
inline std::optional<CellRange> expr_cell_range(const EvalContext& ctx, const Expr& expr) {
  return expr_cell_range(expr, ctx.origin);
}

// Streams the stored cells of `range` in row-major order, evaluating each:
// on_value(position, value) for each, where position counts cells of the row-by-row expansion.
template <class OnValue>
void walk_range_values(EvalContext& ctx, const CellRange& range, OnValue&& on_value) {
  ctx.index().for_each_in(range, [&](std::size_t slot, std::uint64_t position) {
    return on_value(position, evaluate_slot(ctx, slot));
  });
}

// The values of one argument in row-major order: on_value(value) for each value, and
// on_empties(count) for each run of cells without a value. A range is evaluated in full.
template <class OnValue, class OnEmpties>
void flatten_argument_values(EvalContext& ctx, const Expr& arg, OnValue&& on_value,
                             OnEmpties&& on_empties) {
  if (arg.kind() == Expr::Kind::Range) {
    const CellRange range = *expr_cell_range(ctx, arg);
    std::uint64_t next = 0;
    walk_range_values(ctx, range, [&](std::uint64_t position, const CellValue& value) {
      if (position > next) on_empties(position - next);
      on_value(value);
      next = position + 1;
      return true;
    });
    const std::uint64_t total = range.cell_count();
    if (total > next) on_empties(total - next);
    return;
  }
  on_value(evaluate_expr(ctx, arg));
}

// Numbers and booleans of all arguments in order; empty cells and texts skipped; the first
// error met ends the call.
std::expected<std::vector<double>, FormulaError> numeric_argument_values(EvalContext& ctx,
                                                                         ArgList args);

// How many values of all arguments are true and false (empty cells false, values without a
// number skipped); the first error met ends the call.
struct BoolTally {
  std::uint64_t trues = 0;
  std::uint64_t falses = 0;
};
std::expected<BoolTally, FormulaError> bool_argument_values(EvalContext& ctx, ArgList args);

// Counts returned by functions stop at the largest unsigned 32-bit value.
inline CellValue count_value(std::uint64_t n) {
  return CellValue::number(static_cast<double>(n > 4294967295u ? 4294967295u : n));
}

}  // namespace quillo
