#include "formula/arguments.h"

#include <algorithm>

namespace quillo {

std::optional<CellRange> expr_cell_range(const Expr& expr) {
  if (const auto* range = expr.as<RangeExpr>()) {
    return CellRange{std::min(range->c0, range->c1), std::min(range->r0, range->r1),
                     std::max(range->c0, range->c1), std::max(range->r0, range->r1)};
  }
  if (const auto* ref = expr.as<CellRefExpr>()) {
    return CellRange{ref->col, ref->row, ref->col, ref->row};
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
            ++(*x != 0.0 ? tally.trues : tally.falses);
          }
        },
        [&](std::uint64_t n) { tally.falses += n; });
    if (error) return std::unexpected(*error);
  }
  return tally;
}

}  // namespace quillo
