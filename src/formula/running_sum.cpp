#include "formula/running_sum.h"

#include "formula/evaluator.h"

namespace quillo {

CellValue sum_range(EvalContext& ctx, const CellRange& range) {
  const CellRange top{range.c0, range.r0, range.c1, range.r0};
  RunningSum state;
  std::uint32_t from = range.r0;
  if (const auto it = ctx.ranges.running_sums.find(top);
      it != ctx.ranges.running_sums.end() && it->second.last <= range.r1) {
    state = it->second;
    from = state.last + 1;
  }
  // Only a walk that met no cell under evaluation (which reads as a cycle just now, and as
  // its own value later) may be remembered.
  bool final_values = true;
  if (from <= range.r1) {
    ctx.index().for_each_in(CellRange{range.c0, from, range.c1, range.r1},
                            [&](std::size_t slot, std::uint64_t) {
                              if (ctx.state(slot) == CellState::InProgress) final_values = false;
                              const CellValue& v = evaluate_slot(ctx, slot);
                              if (state.error)
                                return true;  // later cells are still evaluated, as in a fresh walk
                              if (v.is_error()) {
                                state.error = v.as_error();
                              } else if (v.is_number()) {
                                state.sum += v.as_number();
                              } else if (v.is_bool()) {
                                state.sum += v.as_bool() ? 1.0 : 0.0;
                              }
                              return true;
                            });
  }
  state.last = range.r1;
  if (final_values) ctx.ranges.running_sums.insert_or_assign(top, state);
  if (state.error) return CellValue::error(*state.error);
  return CellValue::number(state.sum);
}

}  // namespace quillo
