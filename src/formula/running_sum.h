#pragma once
// SUM over one range, remembering the sum of a range's rows so that the same columns from the
// same top row down to a lower row continue from it: running totals cost one addition per row.
// The additions are the same, in the same order, as a fresh walk's, so the sum is identical.

#include "formula/cell_range.h"
#include "formula/eval_context.h"

namespace quillo {

// Ranges with fewer rows are summed afresh; remembering them would cost more than it saves.
inline constexpr std::uint64_t kMinRunningSumRows = 32;

// The value of SUM with `range` as its only argument.
CellValue sum_range(EvalContext& ctx, const CellRange& range);

}  // namespace quillo
