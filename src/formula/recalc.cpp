#include "formula/recalc.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "formula/arguments.h"
#include "formula/dependency_walk.h"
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

// Evaluates one cell on or reading a cycle with an explicit stack: a formula cell reached too
// deep in the native stack is evaluated first and the cells that were waiting for it are
// retried, so chains and cycles of any length fit in a bounded native stack. A retried formula sees
// the same cells in progress and the same values as a recursive evaluation would, so results are
// unchanged. `stack` is scratch space, reused from root to root.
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

// Evaluates the cells of `roots` (slots in order) and what they read, each formula after the
// formulas it references; `pending` holds every slot not final, or is empty when any may be.
// The cells on a cycle, or reading one, are left to the explicit stack afterwards, in row
// order, where they give what recursion in row order gives. Answers whether there were any.
template <class Roots>
bool evaluate_in_order(EvalContext& ctx, const Roots& roots,
                       std::span<const std::uint32_t> pending) {
  DependencyWalk walk(ctx, pending, pending.empty());
  constexpr std::size_t kAhead = 16;  // inputs are scattered over the heap
  const std::size_t count = roots.size();
  // Literals read nothing: they are all read first, in one pass over the inputs in order, so
  // that the formulas find the values they look up ready rather than parse them at random.
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(ctx.input(roots[i + kAhead]).data());
    const std::uint32_t slot = roots[i];
    if (ctx.state(slot) != CellState::Done && !ctx.is_formula(slot)) evaluate_slot(ctx, slot);
  }
  // Only the formulas are left: their inputs alone are fetched ahead.
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count && ctx.state(roots[i + kAhead]) != CellState::Done) {
      __builtin_prefetch(ctx.input(roots[i + kAhead]).data());
    }
    const std::uint32_t slot = roots[i];
    if (ctx.state(slot) != CellState::Done) walk.from(slot);
  }
  std::vector<std::uint32_t> cyclic = walk.cyclic();
  if (cyclic.empty()) return false;
  std::sort(cyclic.begin(), cyclic.end());
  std::vector<std::uint32_t> stack;
  for (const std::uint32_t slot : cyclic) {
    if (ctx.state(slot) != CellState::Done) evaluate_root(ctx, slot, stack);
  }
  return true;
}

// Every slot of a sheet, in row order, without a list of them.
struct AllSlots {
  std::size_t count;
  std::size_t size() const { return count; }
  std::uint32_t operator[](std::size_t i) const { return static_cast<std::uint32_t>(i); }
};

struct Job {
  EvalContext* ctx;
  std::span<const std::uint32_t> roots;  // every slot when empty
  bool cyclic = false;
};

void run_job(void* context) {
  Job& job = *static_cast<Job*>(context);
  job.cyclic = job.roots.empty()
                   ? evaluate_in_order(*job.ctx, AllSlots{job.ctx->index().size()}, {})
                   : evaluate_in_order(*job.ctx, job.roots, job.roots);
}

}  // namespace

bool evaluate_roots(EvalContext& ctx, std::span<const std::uint32_t> roots) {
  if (roots.empty()) return false;
  Job job{&ctx, roots};
  run_on_evaluation_stack(run_job, &job);
  return job.cyclic;
}

bool evaluate_all(EvalContext& ctx) {
  Job job{&ctx, {}};
  run_on_evaluation_stack(run_job, &job);
  return job.cyclic;
}

SheetValues evaluate_sheet(const SheetInputs& inputs) {
  SlotTexts texts;
  CellIndex index = index_inputs(inputs, texts);

  EvalContext ctx(index, texts);
  const bool cyclic = evaluate_all(ctx);
  return SheetValues(std::move(index), ctx.take_values(), !cyclic);
}

}  // namespace quillo
