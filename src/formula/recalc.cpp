#include "formula/recalc.h"

#include <optional>
#include <string_view>

#include "formula/arguments.h"
#include "formula/eval_context.h"
#include "formula/evaluation_stack.h"
#include "formula/evaluator.h"
#include "formula/expr.h"
#include "formula/input_index.h"
#include "formula/range_summary.h"

namespace quillo {

namespace {

// The pending formula cell that `slot`'s formula reads first, when its first read is certain:
// the leftmost operand of its operators is a reference, which every evaluation reads before
// anything else. Deeper spines than this are left to the evaluator's own nesting limit.
constexpr int kMaxFirstReadSteps = 64;

std::optional<std::uint32_t> first_pending_read(EvalContext& ctx, std::uint32_t slot) {
  const Expr* node = shared_formula_tree(ctx, slot);
  for (int step = 0; node != nullptr && step < kMaxFirstReadSteps; ++step) {
    if (const auto* binary = node->as<BinaryExpr>()) {
      node = binary->lhs.get();
    } else if (const auto* unary = node->as<UnaryExpr>()) {
      node = unary->operand.get();
    } else {
      break;
    }
  }
  const auto* ref = node ? node->as<CellRefExpr>() : nullptr;
  if (ref == nullptr) return std::nullopt;
  const CellCoord cell = resolve_reference(*ref, ctx.index().key(slot));
  const auto found = ctx.index().find(cell.col, cell.row);
  if (!found || ctx.state(*found) != CellState::Pending || !ctx.is_formula(*found)) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*found);
}

// Evaluates one cell with an explicit stack: a formula cell reached too deep in the native
// stack is evaluated first and the cells that were waiting for it are retried, so chains and
// cycles of any length fit in a bounded native stack. A retried formula sees the same cells in
// progress and the same values as a recursive evaluation would, so results are unchanged.
// `stack` is scratch space, reused from root to root.
//
// Once a root has been deferred it leads into a long chain, and each further deferral would
// unwind a full native stack. From then on a formula's certain first read is evaluated from
// here before the formula itself: the same cells are evaluated in the same order as by
// unbounded recursion, one level of the chain per step.
void evaluate_root(EvalContext& ctx, std::size_t root, std::vector<std::uint32_t>& stack) {
  stack.assign(1, static_cast<std::uint32_t>(root));
  bool deep = false;
  while (!stack.empty()) {
    const std::uint32_t slot = stack.back();
    if (ctx.state(slot) == CellState::Done) {
      stack.pop_back();
      continue;
    }
    // Once a large range is summarised, formulas that walk such a range wait here for the
    // range's pending formulas, which are evaluated from here rather than nested natively.
    if (!ctx.ranges.summaries.empty() && ctx.is_formula(slot)) {
      ctx.state(slot) = CellState::InProgress;
      if (const auto next = next_pending_formula_of_walk(ctx, slot)) {
        stack.push_back(*next);
        continue;
      }
    }
    if (deep && ctx.is_formula(slot)) {
      ctx.state(slot) = CellState::InProgress;
      if (const auto next = first_pending_read(ctx, slot)) {
        stack.push_back(*next);
        continue;
      }
    }
    ctx.state(slot) = CellState::Pending;
    try {
      evaluate_slot(ctx, slot);
      stack.pop_back();
    } catch (DeferredCell& deferred) {
      // The chain starts with `slot` itself; all of it stays in progress meanwhile.
      for (const std::uint32_t waiting : deferred.chain) ctx.state(waiting) = CellState::InProgress;
      stack.insert(stack.end(), deferred.chain.begin() + 1, deferred.chain.end());
      stack.push_back(deferred.target);
      deep = true;
    }
  }
}

void evaluate_rows(EvalContext& ctx) {
  const std::size_t count = ctx.index().size();
  // Row order: a sheet whose formulas refer upwards or leftwards never nests at all.
  constexpr std::size_t kAhead = 16;  // inputs are scattered over the heap
  std::vector<std::uint32_t> stack;
  for (std::size_t slot = 0; slot < count; ++slot) {
    if (slot + kAhead < count) __builtin_prefetch(ctx.input(slot + kAhead).data());
    if (ctx.state(slot) == CellState::Done) continue;
    // A literal never defers or nests: it needs no stack of its own.
    if (!ctx.is_formula(slot)) {
      evaluate_slot(ctx, slot);
    } else {
      evaluate_root(ctx, slot, stack);
    }
  }
}

struct Roots {
  EvalContext* ctx;
  std::span<const std::uint32_t> slots;
};

}  // namespace

void evaluate_roots(EvalContext& ctx, std::span<const std::uint32_t> roots) {
  Roots job{&ctx, roots};
  run_on_evaluation_stack(
      [](void* context) {
        const Roots& r = *static_cast<Roots*>(context);
        constexpr std::size_t kAhead = 16;  // as in evaluate_rows
        std::vector<std::uint32_t> stack;
        for (std::size_t i = 0; i < r.slots.size(); ++i) {
          if (i + kAhead < r.slots.size()) {
            __builtin_prefetch(r.ctx->input(r.slots[i + kAhead]).data());
          }
          const std::uint32_t slot = r.slots[i];
          if (r.ctx->state(slot) != CellState::Done) evaluate_root(*r.ctx, slot, stack);
        }
      },
      &job);
}

SheetValues evaluate_sheet(const SheetInputs& inputs) {
  SlotTexts texts;
  CellIndex index = index_inputs(inputs, texts);

  EvalContext ctx(index, texts);
  run_on_evaluation_stack([](void* context) { evaluate_rows(*static_cast<EvalContext*>(context)); },
                          &ctx);
  return SheetValues(std::move(index), ctx.take_values());
}

}  // namespace quillo
