#pragma once
// Evaluation of formula trees and cells within one recalculation.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formula/eval_context.h"
#include "formula/expr.h"
#include "model/cell_value.h"

namespace quillo {

// Longest text a formula may produce; a longer result is "#VALUE!", decided before building it.
inline constexpr std::size_t kMaxTextBytes = 1048576;
// Text that the formula results of one recalculation may hold together: 8 MiB, or 64 bytes a
// cell on larger sheets, so only sheets that build far more text than they hold run out. Cells
// are finished in a fixed order, so the same sheet always gives the same cells "#VALUE!" once
// it is spent.
inline constexpr std::size_t kMaxRecalcTextBytes = 8 * kMaxTextBytes;
inline constexpr std::size_t recalc_text_budget(std::size_t cells) {
  return std::max(kMaxRecalcTextBytes, 64 * cells);
}

// The value of a cell, evaluating its formula when needed. The reference stays valid for the
// context's lifetime.
const CellValue& evaluate_cell(EvalContext& ctx, std::uint32_t col, std::uint32_t row);
const CellValue& evaluate_unfinished_slot(EvalContext& ctx, std::size_t slot);
// Most reads are of finished cells: that test is inlined at every read.
inline const CellValue& evaluate_slot(EvalContext& ctx, std::size_t slot) {
  if (ctx.state(slot) == CellState::Done) return ctx.value(slot);
  return evaluate_unfinished_slot(ctx, slot);
}

// The shared tree of the formula of `slot`, a formula cell; null when it does not parse or its
// shape is not shared. The next evaluation of the slot's formula reuses it.
const Expr* shared_formula_tree(EvalContext& ctx, std::size_t slot);

// The value of a raw input that is not a formula.
CellValue parse_literal_value(std::string_view raw);

CellValue evaluate_expr(EvalContext& ctx, const Expr& expr);
CellValue evaluate_binary(EvalContext& ctx, BinaryOp op, const Expr& lhs, const Expr& rhs);
// The operator applied to two evaluated operands.
CellValue apply_binary(BinaryOp op, const CellValue& a, const CellValue& b);

using ArgList = std::span<const ExprPtr>;

// Thrown (and caught inside the recalculation only) when a formula cell would be evaluated
// too deep in the native stack: the recalculation evaluates it first and retries.
struct DeferredCell {
  std::uint32_t target;
  std::vector<std::uint32_t> chain;
};

}  // namespace quillo
