/*
 * Counts stored and final cells for each column and for the whole sheet. columns() sums a span of
 * columns, or returns the whole-sheet total when the span covers every column.
 */
#include "formula/done_tally.h"

#include <algorithm>

#include "formula/eval_context.h"

namespace quillo {

DoneTally::DoneTally(EvalContext& ctx) {
  const CellIndex& index = ctx.index();
  std::uint32_t last_col = 0;
  for (std::size_t slot = 0; slot < index.size(); ++slot) {
    last_col = std::max(last_col, index.key(slot).col);
  }
  // Indexed directly by column number, so the vector is sized to the highest column plus one.
  by_column_.resize(std::size_t{last_col} + 1);
  for (std::size_t slot = 0; slot < index.size(); ++slot) {
    const std::uint32_t col = index.key(slot).col;
    ++by_column_[col].stored;
    ++all_.stored;
    if (ctx.state(slot) == CellState::Done) add(col, ctx.value(slot));
  }
}

Tally DoneTally::columns(std::uint32_t c0, std::uint32_t c1) const {
  if (by_column_.empty() || c0 >= by_column_.size()) return {};
  const std::uint32_t last = static_cast<std::uint32_t>(by_column_.size() - 1);
  if (c0 == 0 && c1 >= last) return all_;
  Tally t;
  // c1 is clipped to the last column: with 5 columns, c0 = 2 and c1 = 100 sum columns 2 to 4.
  for (std::uint32_t c = c0; c <= std::min(c1, last); ++c) {
    const Tally& column = by_column_[c];
    t.stored += column.stored;
    t.done += column.done;
    t.numbers += column.numbers;
    t.non_empty += column.non_empty;
    t.empty_values += column.empty_values;
  }
  return t;
}

}  // namespace quillo
