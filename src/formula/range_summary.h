#pragma once
// Sums, extremes and counts over a large range, computed once per recalculation and shared by
// every formula that reads the range. A formula's walk is split in two: first its pending cells
// are evaluated, in row-major order, from where the previous walk of the range stopped (so a
// range read by many formulas, or by formulas inside it, is visited once); then the value is
// read from the aggregates of the range's leading final cells. Cells under evaluation read as
// "#CYCLE!" exactly as in a walk: an error-propagating aggregate stops at the first of them or
// at an earlier error, and a count over whole columns adds the final cells of those columns.

#include <optional>

#include "formula/cell_range.h"
#include "formula/eval_context.h"

namespace quillo {

enum class SummaryFunction : std::uint8_t {
  Sum,
  Product,
  Average,
  Min,
  Max,
  Count,
  CountA,
  CountBlank
};

// Whether `range` is large enough, and reaches down far enough, to be summarised: ranges that
// end above the sheet's last row are left to the running sums and walks.
bool summarised(const EvalContext& ctx, const CellRange& range);

// The value of `function` with `range` as its only argument.
CellValue summarised_aggregate(EvalContext& ctx, SummaryFunction function, const CellRange& range);

// Evaluates every pending cell of `range`, in row-major order, from where the last such walk of
// the range stopped, and returns what is known of the range's final cells.
const RangeSummary& summarise(EvalContext& ctx, const CellRange& range);

// For a formula cell whose formula begins by walking a summarised range (an aggregate of one
// range, or a conditional aggregate over one), marked as under evaluation by the caller: the
// first pending formula cell of that range, which its walk would evaluate next. Pending
// cells without a formula on the way are evaluated here. Nothing when the formula is of
// another kind or nothing of its range waits. Lets the recalculation evaluate long nests of
// such formulas from its explicit stack, one at a time, instead of natively.
std::optional<std::uint32_t> next_pending_formula_of_walk(EvalContext& ctx, std::uint32_t slot);

}  // namespace quillo
