#include "formula/incremental_recalc.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <utility>

#include "formula/evaluator.h"
#include "formula/input_index.h"

namespace quillo {

namespace {

// Above this, a formula result could be refused for the budget in some order of evaluation.
constexpr std::size_t kOrderFreeTextBytes = kMaxRecalcTextBytes - kMaxTextBytes;

std::uint64_t row_major(CellCoord cell) {
  return CellIndex::row_key(cell.col, cell.row);
}

std::size_t text_size(const CellValue& value) {
  return value.is_text() ? value.as_text().size() : 0;
}

// Bit for bit: 0 and -0 may show differently.
bool same_bits(const CellValue& a, const CellValue& b) {
  if (a.kind() != b.kind()) return false;
  if (a.is_number()) {
    return std::bit_cast<std::uint64_t>(a.as_number()) ==
           std::bit_cast<std::uint64_t>(b.as_number());
  }
  return a == b;
}

// Written cells may have lost their input, and with it their slot.
std::vector<CellCoord> with_written(std::vector<CellCoord> changed,
                                    std::span<const CellCoord> written) {
  changed.insert(changed.end(), written.begin(), written.end());
  return changed;
}

}  // namespace

IncrementalRecalc::IncrementalRecalc(const SheetInputs& inputs, SheetValues& values) {
  index_everything(inputs, values);
  for (const CellValue& value : values.values_) text_bytes_ += text_size(value);
  exact_ = text_bytes_ <= kOrderFreeTextBytes && order_free(values.index_);
}

void IncrementalRecalc::index_everything(const SheetInputs& inputs, SheetValues& values) {
  values.index_ = index_inputs(inputs, texts_);
  for (std::uint32_t slot = 0; slot < texts_.size(); ++slot) {
    if (is_formula(slot))
      dependencies_.add(values.index_.key(slot), formula_precedents(texts_[slot]));
  }
}

// Kahn's walk over the formula cells: every one is reached when none lies on a cycle. Sheets
// whose ranges are too many to walk within a budget are treated as if they had one.
bool IncrementalRecalc::order_free(const CellIndex& index) const {
  const std::size_t count = index.size();
  std::uint64_t budget = 32 * std::uint64_t{count} + (1u << 20);
  std::vector<std::uint32_t> waiting(count, 0);
  std::vector<std::uint32_t> ready;
  std::size_t formulas = 0;
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    if (!is_formula(slot)) continue;
    ++formulas;
    if (const auto* ranges = dependencies_.precedents(index.key(slot))) {
      for (const CellRange& range : *ranges) {
        index.for_each_in(range, [&](std::size_t other, std::uint64_t) {
          if (budget == 0) return false;
          --budget;
          if (is_formula(static_cast<std::uint32_t>(other))) ++waiting[slot];
          return true;
        });
        if (budget == 0) return false;
      }
    }
    if (waiting[slot] == 0) ready.push_back(slot);
  }
  std::size_t reached = 0;
  while (!ready.empty()) {
    const std::uint32_t slot = ready.back();
    ready.pop_back();
    ++reached;
    if (budget < dependencies_.wide_reader_count() + 1) return false;
    budget -= dependencies_.wide_reader_count() + 1;
    dependencies_.for_each_reader(index.key(slot), [&](CellCoord reader) {
      const auto at = index.find(reader.col, reader.row);
      if (at && --waiting[*at] == 0) ready.push_back(static_cast<std::uint32_t>(*at));
    });
  }
  return reached == formulas;
}

std::vector<CellCoord> IncrementalRecalc::recalculate_everything(SheetValues& values) {
  last_full_ = true;
  EvalContext ctx(values.index_, texts_);
  std::swap(ctx.trees, trees_);
  std::vector<std::uint32_t> all(values.index_.size());
  std::iota(all.begin(), all.end(), 0u);
  evaluate_roots(ctx, all);
  std::swap(ctx.trees, trees_);
  std::vector<CellValue> before = std::exchange(values.values_, ctx.take_values());
  text_bytes_ = 0;
  for (const CellValue& value : values.values_) text_bytes_ += text_size(value);
  exact_ = text_bytes_ <= kOrderFreeTextBytes && order_free(values.index_);
  std::vector<CellCoord> changed;
  for (std::size_t slot = 0; slot < before.size(); ++slot) {
    if (!same_bits(before[slot], values.values_[slot])) changed.push_back(values.index_.key(slot));
  }
  return changed;
}

std::vector<CellCoord> IncrementalRecalc::update(const SheetInputs& inputs,
                                                 std::span<const CellCoord> written,
                                                 SheetValues& values) {
  last_full_ = false;
  bool moved = false;  // a cell was stored or erased, so slots move
  for (const CellCoord cell : written) {
    const auto slot = values.index_.find(cell.col, cell.row);
    const auto input = inputs.find(cell);
    if (slot.has_value() != (input != inputs.end())) {
      moved = true;
    } else if (slot) {
      texts_[*slot] = input->second;  // the old view may dangle
    }
    dependencies_.remove(cell);
    if (input != inputs.end() && !input->second.empty() && input->second.front() == '=') {
      dependencies_.add(cell, formula_precedents(input->second));
    }
  }
  if (moved) {
    // The index again, and each value carried to its cell's new slot.
    CellIndex old_index = std::move(values.index_);
    std::vector<CellValue> old_values = std::move(values.values_);
    values.index_ = index_inputs(inputs, texts_);
    values.values_.assign(values.index_.size(), CellValue());
    std::size_t i = 0;
    for (std::size_t j = 0; j < values.index_.size(); ++j) {
      const std::uint64_t key = row_major(values.index_.key(j));
      for (; i < old_index.size() && row_major(old_index.key(i)) < key; ++i) {
        text_bytes_ -= text_size(old_values[i]);
      }
      if (i < old_index.size() && row_major(old_index.key(i)) == key) {
        values.values_[j] = std::move(old_values[i++]);
      }
    }
    for (; i < old_index.size(); ++i) text_bytes_ -= text_size(old_values[i]);
  }
  if (!exact_) {
    return with_written(recalculate_everything(values), written);
  }

  // The written cells, the clock readers and everything that reads them, transitively.
  const CellIndex& index = values.index_;
  std::vector<std::uint8_t> marked(index.size(), 0);
  std::vector<std::uint32_t> affected;
  std::vector<CellCoord> queue(written.begin(), written.end());
  for (const CellCoord cell : dependencies_.volatile_cells()) queue.push_back(cell);
  for (const CellCoord cell : queue) {
    if (const auto slot = index.find(cell.col, cell.row); slot && !marked[*slot]) {
      marked[*slot] = 1;
      affected.push_back(static_cast<std::uint32_t>(*slot));
    }
  }
  const std::size_t limit = index.size() / 4 + 1024;
  for (std::size_t next = 0; next < queue.size(); ++next) {
    dependencies_.for_each_reader(queue[next], [&](CellCoord reader) {
      const auto slot = index.find(reader.col, reader.row);
      if (!slot || marked[*slot]) return;
      marked[*slot] = 1;
      affected.push_back(static_cast<std::uint32_t>(*slot));
      queue.push_back(reader);
    });
    if (affected.size() > limit) {
      // Most of the sheet: the plain walk in row order is faster.
      return with_written(recalculate_everything(values), written);
    }
  }

  // A cycle among the affected cells makes the order matter.
  std::vector<std::uint32_t> waiting(affected.size(), 0);
  std::vector<std::uint32_t> position(index.size(), 0);
  for (std::uint32_t k = 0; k < affected.size(); ++k) position[affected[k]] = k;
  for (const std::uint32_t slot : affected) {
    dependencies_.for_each_reader(index.key(slot), [&](CellCoord reader) {
      if (const auto at = index.find(reader.col, reader.row); at && marked[*at]) {
        ++waiting[position[*at]];
      }
    });
  }
  std::vector<std::uint32_t> ready;
  for (std::uint32_t k = 0; k < affected.size(); ++k) {
    if (waiting[k] == 0) ready.push_back(affected[k]);
  }
  std::size_t reached = 0;
  while (!ready.empty()) {
    const std::uint32_t slot = ready.back();
    ready.pop_back();
    ++reached;
    dependencies_.for_each_reader(index.key(slot), [&](CellCoord reader) {
      if (const auto at = index.find(reader.col, reader.row); at && marked[*at]) {
        if (--waiting[position[*at]] == 0) ready.push_back(static_cast<std::uint32_t>(*at));
      }
    });
  }
  if (reached != affected.size()) {
    return with_written(recalculate_everything(values), written);
  }

  std::sort(affected.begin(), affected.end());
  for (const std::uint32_t slot : affected) text_bytes_ -= text_size(values.values_[slot]);
  EvalContext ctx(index, texts_, std::move(values.values_));
  for (const std::uint32_t slot : affected) ctx.state(slot) = CellState::Pending;
  std::swap(ctx.trees, trees_);
  evaluate_roots(ctx, affected);
  std::swap(ctx.trees, trees_);
  values.values_ = ctx.take_values();
  for (const std::uint32_t slot : affected) text_bytes_ += text_size(values.values_[slot]);
  if (text_bytes_ > kOrderFreeTextBytes) {
    return with_written(recalculate_everything(values), written);
  }

  std::vector<CellCoord> changed;
  changed.reserve(affected.size() + written.size());
  for (const std::uint32_t slot : affected) changed.push_back(index.key(slot));
  return with_written(std::move(changed), written);
}

}  // namespace quillo
