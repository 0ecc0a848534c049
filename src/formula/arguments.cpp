/*
 * Resolves range and reference expressions to rectangles and gathers argument values for
 * functions. Both gatherers run flatten_argument_values over each argument in turn and return the
 * first error value met. numeric_argument_values keeps numbers and booleans. bool_argument_values
 * tallies truth through value_to_number and counts empty runs as false.
 */
#include "formula/arguments.h"

#include <algorithm>

namespace quillo {

std::optional<CellRange> expr_cell_range(const Expr& expr, CellCoord origin) {
  if (const auto* range = expr.as<RangeExpr>()) {
    const CellCoord a = resolve_reference(
        CellRefExpr{range->c0, range->r0, static_cast<std::uint8_t>(range->relative & 3)}, origin);
    const CellCoord b = resolve_reference(
        CellRefExpr{range->c1, range->r1, static_cast<std::uint8_t>(range->relative >> 2)}, origin);
    // The corners are normalised, so B3:A1 gives the same rectangle as A1:B3.
    return CellRange{std::min(a.col, b.col), std::min(a.row, b.row), std::max(a.col, b.col),
                     std::max(a.row, b.row)};
  }
  if (const auto* ref = expr.as<CellRefExpr>()) {
    const CellCoord cell = resolve_reference(*ref, origin);
    return CellRange{cell.col, cell.row, cell.col, cell.row};
  }
  return std::nullopt;
}

std::expected<std::vector<double>, FormulaError> numeric_argument_values(EvalContext& ctx,
                                                                         ArgList args) {
  std::vector<double> numbers;
  for (const ExprPtr& arg : args) {
    std::optional<FormulaError> error;
    flatten_argument_values(
        ctx, *arg,
        [&](const CellValue& v) {
          // The walk cannot be stopped from this callback, so once an error is held the argument's
          // remaining values are ignored.
          if (error) return;
          if (v.is_error()) {
            error = v.as_error();
          } else if (v.is_number()) {
            numbers.push_back(v.as_number());
          } else if (v.is_bool()) {
            numbers.push_back(v.as_bool() ? 1.0 : 0.0);
          }
        },
        [](std::uint64_t) {});
    if (error) return std::unexpected(*error);
  }
  return numbers;
}

std::expected<BoolTally, FormulaError> bool_argument_values(EvalContext& ctx, ArgList args) {
  BoolTally tally;
  for (const ExprPtr& arg : args) {
    std::optional<FormulaError> error;
    flatten_argument_values(
        ctx, *arg,
        [&](const CellValue& v) {
          if (error) return;
          if (v.is_error()) {
            error = v.as_error();
          } else if (const auto x = value_to_number(v)) {
            // A number of 0 counts as false and any other number as true; values for which
            // value_to_number gives nothing are skipped.
            ++(*x != 0.0 ? tally.trues : tally.falses);
          }
        },
        [&](std::uint64_t n) { tally.falses += n; });
    if (error) return std::unexpected(*error);
  }
  return tally;
}

}  // namespace quillo
