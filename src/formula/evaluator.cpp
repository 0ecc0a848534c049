#include "formula/evaluator.h"

#include <cmath>
#include <cstring>
#include <new>

#include "formula/arguments.h"
#include "formula/formula_shape.h"
#include "formula/function_families.h"
#include "formula/nesting.h"
#include "formula/parser.h"
#include "model/literal_value.h"
#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {

namespace {

const CellValue kEmpty;
const CellValue kCycle = CellValue::error(FormulaError::Cycle);

// Marks a formula cell under evaluation; when unwound by a deferral it is pending again. Its
// formula's references resolve against the cell and its nesting is counted from here.
struct FormulaFrame {
  FormulaFrame(EvalContext& c, std::size_t s)
      : ctx(c), slot(s), origin(c.origin), formula_base(c.formula_base) {
    ctx.state(slot) = CellState::InProgress;
    ctx.native_chain.push_back(static_cast<std::uint32_t>(slot));
    ctx.origin = ctx.index().key(slot);
    ctx.formula_base = ++ctx.depth;
  }
  ~FormulaFrame() {
    --ctx.depth;
    ctx.formula_base = formula_base;
    ctx.origin = origin;
    ctx.native_chain.pop_back();
    if (ctx.state(slot) == CellState::InProgress) ctx.state(slot) = CellState::Pending;
  }
  FormulaFrame(const FormulaFrame&) = delete;
  FormulaFrame& operator=(const FormulaFrame&) = delete;
  EvalContext& ctx;
  std::size_t slot;
  CellCoord origin;
  std::uint32_t formula_base;
};

// One level of operator or call nesting.
struct NestingLevel {
  explicit NestingLevel(EvalContext& c) : ctx(c) { ++ctx.depth; }
  ~NestingLevel() { --ctx.depth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  bool too_deep() const { return ctx.depth - ctx.formula_base > kMaxFormulaNesting; }
  EvalContext& ctx;
};

// The tree of the formula of the cell at ctx.origin; formulas of one shape share one tree.
// The formula's numbers are appended to ctx.constant_stack when the tree is shared.
const std::expected<ExprPtr, FormulaError>* formula_tree(
    EvalContext& ctx, std::string_view text, std::expected<ExprPtr, FormulaError>& own) {
  const std::size_t base = ctx.constant_stack.size();
  const EvalContext::TreeEntry*& recent =
      ctx.recent_trees[ctx.origin.col % EvalContext::kRecentTrees];
  // Most formulas have the shape of the one above them: checked without writing a key.
  if (recent && has_shape_key(text, ctx.origin, recent->first, ctx.constant_stack)) {
    return &recent->second;
  }
  ctx.constant_stack.resize(base);
  if (!formula_shape_key(text, ctx.origin, ctx.shape_key, ctx.constant_stack)) {
    ctx.constant_stack.resize(base);
    own = parse_formula_at(text, ctx.origin);
    return &own;
  }
  auto [it, added] = ctx.trees.try_emplace(ctx.shape_key);
  if (added) it->second = parse_formula_at(text, ctx.origin);
  recent = &*it;
  return &it->second;
}

// Forgets the tree looked up ahead, and its numbers when they are still on top.
void drop_prepared(EvalContext& ctx) {
  if (ctx.prepared.slot == SIZE_MAX) return;
  if (ctx.constant_stack.size() == ctx.prepared.end) ctx.constant_stack.resize(ctx.prepared.base);
  ctx.prepared.slot = SIZE_MAX;
}

// The numbers of one formula, from `b` on, for the duration of its evaluation, however it ends.
struct ConstantsScope {
  ConstantsScope(EvalContext& c, std::size_t b)
      : ctx(c), base(b), outer_base(c.constants_base), outer_count(c.constant_count) {}
  ~ConstantsScope() {
    ctx.constant_stack.resize(base);
    // A tree looked up during the evaluation and not evaluated loses its numbers here.
    if (ctx.prepared.slot != SIZE_MAX && ctx.prepared.end > base) ctx.prepared.slot = SIZE_MAX;
    ctx.constants_base = outer_base;
    ctx.constant_count = outer_count;
  }
  ConstantsScope(const ConstantsScope&) = delete;
  ConstantsScope& operator=(const ConstantsScope&) = delete;
  EvalContext& ctx;
  std::size_t base;
  std::size_t outer_base;
  std::uint32_t outer_count;
};

[[gnu::noinline]] CellValue evaluate_formula(EvalContext& ctx, std::size_t slot,
                                             std::string_view text) {
  std::expected<ExprPtr, FormulaError> own;
  const std::expected<ExprPtr, FormulaError>* found = nullptr;
  std::size_t base = 0;
  if (ctx.prepared.slot == slot && ctx.constant_stack.size() == ctx.prepared.end) {
    // Looked up just before: its numbers are in place.
    found = ctx.prepared.tree;
    base = ctx.prepared.base;
    ctx.prepared.slot = SIZE_MAX;
  } else {
    drop_prepared(ctx);
    base = ctx.constant_stack.size();
  }
  const ConstantsScope scope(ctx, base);
  if (found == nullptr) found = formula_tree(ctx, text, own);
  const auto& tree = *found;
  if (!tree) return CellValue::error(tree.error());
  ctx.constants_base = scope.base;
  ctx.constant_count = static_cast<std::uint32_t>(ctx.constant_stack.size() - scope.base);
  return evaluate_expr(ctx, **tree);
}

// The value of an operand: a cell's own value, uncopied, for a reference (values stay where
// they are for the whole recalculation), else `scratch` evaluated.
const CellValue& operand_value(EvalContext& ctx, const Expr& expr, CellValue& scratch) {
  if (const auto* ref = expr.as<CellRefExpr>()) {
    const CellCoord cell = resolve_reference(*ref, ctx.origin);
    return evaluate_cell(ctx, cell.col, cell.row);
  }
  scratch = evaluate_expr(ctx, expr);
  return scratch;
}

[[gnu::noinline]] CellValue evaluate_unary_chain(EvalContext& ctx, const Expr& expr) {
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

[[gnu::noinline]] CellValue evaluate_binary_chain(EvalContext& ctx, const BinaryExpr& top) {
  if (top.lhs->kind() != Expr::Kind::Binary)
    return evaluate_binary(ctx, top.op, *top.lhs, *top.rhs);
  // A left-leaning chain (a long sum) is folded from its leftmost operand without recursion.
  std::vector<const BinaryExpr*> spine{&top};
  while (const auto* inner = spine.back()->lhs->as<BinaryExpr>()) spine.push_back(inner);
  CellValue value = evaluate_expr(ctx, *spine.back()->lhs);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    CellValue rhs_value;
    value = apply_binary((*it)->op, value, operand_value(ctx, *(*it)->rhs, rhs_value));
  }
  return value;
}

CellValue arithmetic(BinaryOp op, double a, double b) {
  switch (op) {
    case BinaryOp::Add:
      return CellValue::number(a + b);
    case BinaryOp::Sub:
      return CellValue::number(a - b);
    case BinaryOp::Mul:
      return CellValue::number(a * b);
    case BinaryOp::Div:
      if (b == 0.0) return CellValue::error(FormulaError::DivZero);
      return CellValue::number(a / b);
    case BinaryOp::Pow:
      return CellValue::number(std::pow(a, b));
    default:
      return CellValue::error(FormulaError::Value);
  }
}

std::size_t text_length(const CellValue& v) {
  switch (v.kind()) {
    case CellValue::Kind::Text:
      return v.as_text().size();
    case CellValue::Kind::Empty:
      return 0;
    default:
      return value_to_text(v).size();
  }
}

}  // namespace

const CellValue& evaluate_unfinished_slot(EvalContext& ctx, std::size_t slot) {
  switch (ctx.state(slot)) {
    case CellState::Done:
      return ctx.value(slot);
    case CellState::InProgress:
      return kCycle;
    case CellState::Pending:
      break;
  }
  const std::string_view raw = ctx.input(slot);
  if (!raw.empty() && raw.front() == '=') {
    if (!ctx.native_chain.empty() && ctx.depth >= kMaxCellNesting) {
      throw DeferredCell{static_cast<std::uint32_t>(slot), ctx.native_chain};
    }
    CellValue result;
    {
      FormulaFrame frame(ctx, slot);
      result = evaluate_formula(ctx, slot, raw.substr(1));
    }
    if (result.is_text()) {
      const std::size_t bytes = result.as_text().size();
      if (bytes > recalc_text_budget(ctx.index().size()) - ctx.result_text_bytes) {
        result = CellValue::error(FormulaError::Value);
      } else {
        ctx.result_text_bytes += bytes;
      }
    }
    ctx.value(slot) = std::move(result);
  } else {
    // Made in place: a value moved in from a temporary would be read back whole right after
    // its halves were stored, which stalls. Emptied first, so that a failed allocation leaves
    // an empty value behind.
    CellValue& value = ctx.value(slot);
    value = CellValue();
    new (&value) CellValue(parse_literal_value(raw));
  }
  ctx.state(slot) = CellState::Done;
  if (ctx.ranges.tally) ctx.ranges.tally->add(ctx.index().key(slot).col, ctx.value(slot));
  return ctx.value(slot);
}

const Expr* shared_formula_tree(EvalContext& ctx, std::size_t slot) {
  const CellCoord origin = ctx.origin;
  ctx.origin = ctx.index().key(slot);
  const std::string_view text = ctx.input(slot).substr(1);
  const Expr* tree = nullptr;
  drop_prepared(ctx);
  const std::size_t base = ctx.constant_stack.size();
  std::expected<ExprPtr, FormulaError> own;
  const auto& found = *formula_tree(ctx, text, own);
  if (&found != &own) {
    // The formula's evaluation, which usually follows, takes the tree and its numbers from here.
    ctx.prepared = {slot, &found, base, ctx.constant_stack.size()};
    if (found) tree = found->get();
  } else {
    ctx.constant_stack.resize(base);
  }
  ctx.origin = origin;
  return tree;
}

const CellValue& evaluate_cell(EvalContext& ctx, std::uint32_t col, std::uint32_t row) {
  const std::size_t slot = ctx.index().slot_of(col, row);
  if (slot == CellIndex::kNoSlot) return kEmpty;
  return evaluate_slot(ctx, slot);
}

CellValue parse_literal_value(std::string_view raw) {
  return literal_cell_value(raw);
}

CellValue evaluate_expr(EvalContext& ctx, const Expr& expr) {
  switch (expr.kind()) {
    case Expr::Kind::Number: {
      const auto* number = expr.as<NumberExpr>();
      if (number->constant - 1 < ctx.constant_count) {
        return CellValue::number(ctx.constant_stack[ctx.constants_base + number->constant - 1]);
      }
      return CellValue::number(number->value);
    }
    case Expr::Kind::Text:
      return CellValue::text(expr.as<TextExpr>()->value);
    case Expr::Kind::Bool:
      return CellValue::boolean(expr.as<BoolExpr>()->value);
    case Expr::Kind::CellRef: {
      const CellCoord cell = resolve_reference(*expr.as<CellRefExpr>(), ctx.origin);
      return evaluate_cell(ctx, cell.col, cell.row);
    }
    case Expr::Kind::Range:
      return CellValue::error(FormulaError::Value);
    case Expr::Kind::Unary:
      return evaluate_unary_chain(ctx, expr);
    case Expr::Kind::Binary: {
      // Nesting deeper than the fixed limit answers "#ERROR!" rather than overflowing.
      const NestingLevel level(ctx);
      if (level.too_deep()) return CellValue::error(FormulaError::Error);
      return evaluate_binary_chain(ctx, *expr.as<BinaryExpr>());
    }
    case Expr::Kind::Function: {
      const NestingLevel level(ctx);
      if (level.too_deep()) return CellValue::error(FormulaError::Error);
      const auto* call = expr.as<FunctionExpr>();
      if (!call->function) return CellValue::error(FormulaError::Name);
      return call->function->body(ctx, call->args);
    }
  }
  return CellValue::error(FormulaError::Error);
}

CellValue evaluate_binary(EvalContext& ctx, BinaryOp op, const Expr& lhs, const Expr& rhs) {
  CellValue lhs_value, rhs_value;
  const CellValue& a = operand_value(ctx, lhs, lhs_value);
  const CellValue& b = operand_value(ctx, rhs, rhs_value);
  return apply_binary(op, a, b);
}

CellValue apply_binary(BinaryOp op, const CellValue& a, const CellValue& b) {
  if (a.is_number() && b.is_number() && op <= BinaryOp::Pow) {
    return arithmetic(op, a.as_number(), b.as_number());
  }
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
    default:
      return compare_values(op, a, b);
  }
}

}  // namespace quillo
