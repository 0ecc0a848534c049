#include "formula/expr.h"

namespace quillo {

namespace {

// Moves the children of `expr` onto `stack`, leaving it childless.
void detach_children(Expr& expr, std::vector<ExprPtr>& stack) {
  if (auto* unary = expr.as<UnaryExpr>()) {
    if (unary->operand) stack.push_back(std::move(unary->operand));
  } else if (auto* binary = expr.as<BinaryExpr>()) {
    if (binary->lhs) stack.push_back(std::move(binary->lhs));
    if (binary->rhs) stack.push_back(std::move(binary->rhs));
  } else if (auto* call = expr.as<FunctionExpr>()) {
    for (auto& arg : call->args) {
      if (arg) stack.push_back(std::move(arg));
    }
    call->args.clear();
  }
}

}  // namespace

Expr::~Expr() {
  std::vector<ExprPtr> stack;
  detach_children(*this, stack);
  while (!stack.empty()) {
    ExprPtr next = std::move(stack.back());
    stack.pop_back();
    detach_children(*next, stack);
    // `next` is childless now, so its destructor does not recurse.
  }
}

}  // namespace quillo
