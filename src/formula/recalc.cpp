#include "formula/recalc.h"

#include <string_view>

#include "formula/eval_context.h"
#include "formula/evaluator.h"

namespace quillo {

namespace {

// Evaluates one cell with an explicit stack: a formula cell reached too deep in the native
// stack is evaluated first and the cells that were waiting for it are retried, so chains and
// cycles of any length fit in a bounded native stack. A retried formula sees the same cells in
// progress and the same values as a recursive evaluation would, so results are unchanged.
void evaluate_root(EvalContext& ctx, std::size_t root) {
  std::vector<std::uint32_t> stack{static_cast<std::uint32_t>(root)};
  while (!stack.empty()) {
    const std::uint32_t slot = stack.back();
    if (ctx.state(slot) == CellState::Done) {
      stack.pop_back();
      continue;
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
    }
  }
}

}  // namespace

SheetValues evaluate_sheet(const SheetInputs& inputs) {
  std::vector<CellKey> keys;
  keys.reserve(inputs.size());
  for (const auto& entry : inputs) keys.push_back(entry.first);
  CellIndex index(keys);

  std::vector<std::string_view> texts(index.size());
  for (std::size_t slot = 0; slot < index.size(); ++slot) {
    texts[slot] = inputs.find(index.key(slot))->second;
  }

  EvalContext ctx(index, texts);
  // Row order: a sheet whose formulas refer upwards or leftwards never nests at all.
  for (std::size_t slot = 0; slot < index.size(); ++slot) evaluate_root(ctx, slot);
  return SheetValues(std::move(index), ctx.take_values());
}

}  // namespace quillo
