/*
 * Walks the formula tree with an explicit stack. Each entry carries whether its parent call reads
 * a range at that argument. The walk fails at the first call with no function, or at any range
 * without that flag. Leaf kinds other than ranges pass.
 */
#include "formula/evaluable.h"

#include <cstddef>
#include <vector>

#include "formula/function_families.h"

namespace quillo {

bool evaluates_as_written(const Expr& root) {
  struct Pending {
    const Expr* expr;
    bool range_read = false;  // a function reads a range here
  };
  // Walked with an explicit stack: a formula may nest deeply.
  std::vector<Pending> pending{{&root}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const Expr& expr = *next.expr;
    // The flag is set only on direct arguments of a call, so a range under an operator inside a
    // range argument is pushed without it and fails.
    if (expr.kind() == Expr::Kind::Range && !next.range_read) return false;
    if (const auto* call = expr.as<FunctionExpr>()) {
      if (call->function == nullptr) return false;
      for (std::size_t i = 0; i < call->args.size(); ++i) {
        pending.push_back({call->args[i].get(), takes_range(*call->function, i)});
      }
    } else if (const auto* unary = expr.as<UnaryExpr>()) {
      pending.push_back({unary->operand.get()});
    } else if (const auto* binary = expr.as<BinaryExpr>()) {
      pending.push_back({binary->lhs.get()});
      pending.push_back({binary->rhs.get()});
    }
  }
  return true;
}

}  // namespace quillo
