#pragma once
// The shared first step of most math and date functions: the first argument as a number.

#include <expected>

#include "formula/evaluator.h"

namespace quillo {

// "#ERROR!" without arguments; the first argument's error; "#VALUE!" when it has no number.
inline std::expected<double, CellValue> one_number(EvalContext& ctx, ArgList args) {
  if (args.empty()) return std::unexpected(CellValue::error(FormulaError::Error));
  CellValue value = evaluate_expr(ctx, *args[0]);
  if (value.is_error()) return std::unexpected(std::move(value));
  const auto x = value_to_number(value);
  if (!x) return std::unexpected(CellValue::error(FormulaError::Value));
  return *x;
}

}  // namespace quillo
