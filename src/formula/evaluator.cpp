#include "formula/evaluator.h"

#include <cmath>

#include "formula/function_families.h"
#include "formula/parser_stand_in.h"
#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {

namespace {

// Formula cells nest natively up to this depth; deeper ones are deferred to the explicit stack.
constexpr int kDeferDepth = 200;
// Expressions nest natively up to this depth beyond that; the parser never builds deeper trees.
constexpr int kMaxDepth = kDeferDepth + 3000;

const CellValue kEmpty;
const CellValue kCycle = CellValue::error(FormulaError::Cycle);

struct DepthGuard {
  explicit DepthGuard(EvalContext& c) : ctx(c) { ++ctx.depth; }
  ~DepthGuard() { --ctx.depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  EvalContext& ctx;
};

// Marks a formula cell under evaluation; when unwound by a deferral it is pending again.
struct FormulaFrame {
  FormulaFrame(EvalContext& c, std::size_t s) : ctx(c), slot(s) {
    ctx.state(slot) = CellState::InProgress;
    ctx.native_chain.push_back(static_cast<std::uint32_t>(slot));
    ++ctx.depth;
  }
  ~FormulaFrame() {
    --ctx.depth;
    ctx.native_chain.pop_back();
    if (ctx.state(slot) == CellState::InProgress) ctx.state(slot) = CellState::Pending;
  }
  FormulaFrame(const FormulaFrame&) = delete;
  FormulaFrame& operator=(const FormulaFrame&) = delete;
  EvalContext& ctx;
  std::size_t slot;
};

CellValue evaluate_formula(EvalContext& ctx, std::string_view text) {
  auto tree = parse_formula(text);
  if (!tree) return CellValue::error(tree.error());
  return evaluate_expr(ctx, **tree);
}

CellValue evaluate_unary_chain(EvalContext& ctx, const Expr& expr) {
  // Signs are applied innermost first; a long run of them never recurses.
  std::vector<char> signs;
  const Expr* node = &expr;
  while (const auto* unary = node->as<UnaryExpr>()) {
    signs.push_back(unary->op);
    node = unary->operand.get();
  }
  CellValue value = evaluate_expr(ctx, *node);
  for (auto it = signs.rbegin(); it != signs.rend(); ++it) {
    if (value.is_error()) return value;
    const auto x = value_to_number(value);
    if (!x) return CellValue::error(FormulaError::Value);
    value = CellValue::number(*it == '-' ? -*x : *x);
  }
  return value;
}

CellValue evaluate_binary_chain(EvalContext& ctx, const BinaryExpr& top) {
  // A left-leaning chain (a long sum) is folded from its leftmost operand without recursion.
  std::vector<const BinaryExpr*> spine{&top};
  while (const auto* inner = spine.back()->lhs->as<BinaryExpr>()) spine.push_back(inner);
  CellValue value = evaluate_expr(ctx, *spine.back()->lhs);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    const CellValue rhs = evaluate_expr(ctx, *(*it)->rhs);
    value = apply_binary((*it)->op, value, rhs);
  }
  return value;
}

CellValue arithmetic(BinaryOp op, double a, double b) {
  switch (op) {
    case BinaryOp::Add: return CellValue::number(a + b);
    case BinaryOp::Sub: return CellValue::number(a - b);
    case BinaryOp::Mul: return CellValue::number(a * b);
    case BinaryOp::Div:
      if (b == 0.0) return CellValue::error(FormulaError::DivZero);
      return CellValue::number(a / b);
    case BinaryOp::Pow: return CellValue::number(std::pow(a, b));
    default: return CellValue::error(FormulaError::Value);
  }
}

std::size_t text_length(const CellValue& v) {
  switch (v.kind()) {
    case CellValue::Kind::Text: return v.as_text().size();
    case CellValue::Kind::Empty: return 0;
    default: return value_to_text(v).size();
  }
}

}  // namespace

const CellValue& evaluate_slot(EvalContext& ctx, std::size_t slot) {
  switch (ctx.state(slot)) {
    case CellState::Done: return ctx.value(slot);
    case CellState::InProgress: return kCycle;
    case CellState::Pending: break;
  }
  const std::string_view raw = ctx.input(slot);
  if (!raw.empty() && raw.front() == '=') {
    if (ctx.depth > kDeferDepth) {
      throw DeferredCell{static_cast<std::uint32_t>(slot), ctx.native_chain};
    }
    CellValue result;
    {
      FormulaFrame frame(ctx, slot);
      result = evaluate_formula(ctx, raw.substr(1));
    }
    ctx.value(slot) = std::move(result);
  } else {
    ctx.value(slot) = parse_literal_value(raw);
  }
  ctx.state(slot) = CellState::Done;
  return ctx.value(slot);
}

const CellValue& evaluate_cell(EvalContext& ctx, std::uint32_t col, std::uint32_t row) {
  const auto slot = ctx.index().find(col, row);
  if (!slot) return kEmpty;
  return evaluate_slot(ctx, *slot);
}

CellValue parse_literal_value(std::string_view raw) {
  const std::string_view trimmed = trim_white_space(raw);
  if (trimmed.empty()) return {};
  if (const auto x = parse_decimal(trimmed)) return CellValue::number(*x);
  if (trimmed.back() == '%') {
    if (const auto x = parse_decimal(trim_white_space(trimmed.substr(0, trimmed.size() - 1)))) {
      return CellValue::number(*x / 100);
    }
  }
  // Upper-casing never shortens a text, so only short texts can spell TRUE or FALSE.
  if (trimmed.size() <= 20) {
    const std::string upper = to_upper_full(trimmed);
    if (upper == "TRUE") return CellValue::boolean(true);
    if (upper == "FALSE") return CellValue::boolean(false);
  }
  return CellValue::text(std::string(raw));
}

CellValue evaluate_expr(EvalContext& ctx, const Expr& expr) {
  if (ctx.depth >= kMaxDepth) return CellValue::error(FormulaError::Error);
  DepthGuard guard(ctx);
  switch (expr.kind()) {
    case Expr::Kind::Number: return CellValue::number(expr.as<NumberExpr>()->value);
    case Expr::Kind::Text: return CellValue::text(expr.as<TextExpr>()->value);
    case Expr::Kind::Bool: return CellValue::boolean(expr.as<BoolExpr>()->value);
    case Expr::Kind::CellRef: {
      const auto* ref = expr.as<CellRefExpr>();
      return evaluate_cell(ctx, ref->col, ref->row);
    }
    case Expr::Kind::Range: return CellValue::error(FormulaError::Value);
    case Expr::Kind::Unary: return evaluate_unary_chain(ctx, expr);
    case Expr::Kind::Binary: return evaluate_binary_chain(ctx, *expr.as<BinaryExpr>());
    case Expr::Kind::Function: {
      const auto* call = expr.as<FunctionExpr>();
      return call_function(ctx, call->name, call->args);
    }
  }
  return CellValue::error(FormulaError::Error);
}

CellValue evaluate_binary(EvalContext& ctx, BinaryOp op, const Expr& lhs, const Expr& rhs) {
  const CellValue a = evaluate_expr(ctx, lhs);
  const CellValue b = evaluate_expr(ctx, rhs);
  return apply_binary(op, a, b);
}

CellValue apply_binary(BinaryOp op, const CellValue& a, const CellValue& b) {
  if (a.is_error()) return a;
  if (b.is_error()) return b;
  switch (op) {
    case BinaryOp::Concat: {
      if (text_length(a) + text_length(b) > kMaxTextBytes) {
        return CellValue::error(FormulaError::Value);
      }
      std::string text = value_to_text(a);
      if (b.is_text()) {
        text += b.as_text();
      } else {
        text += value_to_text(b);
      }
      return CellValue::text(std::move(text));
    }
    case BinaryOp::Add:
    case BinaryOp::Sub:
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::Pow: {
      const auto x = value_to_number(a);
      const auto y = value_to_number(b);
      if (!x || !y) return CellValue::error(FormulaError::Value);
      return arithmetic(op, *x, *y);
    }
    default: return compare_values(op, a, b);
  }
}

CellValue call_function(EvalContext& ctx, std::string_view name, ArgList args) {
  using Family = std::optional<CellValue> (*)(EvalContext&, std::string_view, ArgList);
  static constexpr Family kFamilies[] = {call_aggregate_function, call_logical_function,
                                         call_math_function,      call_text_function,
                                         call_lookup_function,    call_datetime_function};
  for (const Family family : kFamilies) {
    if (auto result = family(ctx, name, args)) return std::move(*result);
  }
  return CellValue::error(FormulaError::Name);
}

}  // namespace quillo
