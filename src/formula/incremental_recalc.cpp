#include "formula/incremental_recalc.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <unordered_set>
#include <utility>

#include "formula/evaluator.h"
#include "formula/formula_shape.h"
#include "formula/input_index.h"
#include "formula/parser.h"
#include "model/cell_key.h"

namespace quillo {

namespace {

// Above this, a formula result could be refused for the budget in some order of evaluation.
std::size_t order_free_text_bytes(std::size_t cells) {
  return recalc_text_budget(cells) - kMaxTextBytes;
}

// The tree cache is pruned only past this many shapes, so pruning stays rare.
constexpr std::size_t kMinTreeLimit = 1024;

std::uint64_t row_major(CellCoord cell) {
  return row_major_key(cell.col, cell.row);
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
  values.index_ = index_everything(inputs);
  finish_build(values.index_, values);
}

IncrementalRecalc::IncrementalRecalc(const SheetInputs& inputs, const SheetValues& values) {
  // A full recalculation indexed the same inputs, so the slots are those of values.index_.
  const CellIndex index = index_everything(inputs);
  finish_build(index, values);
}

void IncrementalRecalc::finish_build(const CellIndex& index, const SheetValues& values) {
  for (const CellValue& value : values.values_) text_bytes_ += text_size(value);
  acyclic_ = acyclic(index);
  place_.assign(index.size(), kUnmarked);
  tree_limit_ = kMinTreeLimit;
}

bool IncrementalRecalc::exact() const {
  return acyclic_ && text_bytes_ <= order_free_text_bytes(place_.size());
}

CellIndex IncrementalRecalc::index_everything(const SheetInputs& inputs) {
  CellIndex index = index_inputs(inputs, texts_);
  input_relocations_ = inputs.relocations();
  for (std::uint32_t slot = 0; slot < texts_.size(); ++slot) {
    if (!is_formula(slot)) continue;
    const CellCoord cell = index.key(slot);
    dependencies_.add(cell, precedents_of(texts_[slot], cell));
  }
  return index;
}

FormulaPrecedents IncrementalRecalc::precedents_of(std::string_view raw, CellCoord cell) {
  const std::string_view text = raw.substr(1);
  shape_numbers_.clear();
  const Trees::value_type* entry = nullptr;
  if (recent_tree_ && has_shape_key(text, cell, recent_tree_->first, shape_numbers_)) {
    entry = recent_tree_;
  } else {
    shape_numbers_.clear();
    if (!formula_shape_key(text, cell, shape_key_, shape_numbers_)) {
      // A formula without a shared shape is parsed on its own, here and when evaluated.
      const auto own = parse_formula_at(text, cell);
      return own ? formula_precedents(**own, cell) : FormulaPrecedents{};
    }
    auto [it, added] = trees_.try_emplace(shape_key_);
    if (added) it->second = parse_formula_at(text, cell);
    entry = recent_tree_ = &*it;
  }
  // A formula that does not parse evaluates to its error without reading anything.
  return entry->second ? formula_precedents(**entry->second, cell) : FormulaPrecedents{};
}

// Kahn's walk over the formula cells: every one is reached when none lies on a cycle. Sheets
// whose ranges are too many to walk within a budget are treated as if they had one.
bool IncrementalRecalc::acyclic(const CellIndex& index) const {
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

void IncrementalRecalc::prune_trees(const CellIndex& index) {
  if (trees_.size() <= tree_limit_) return;
  std::unordered_set<std::string, ShapeKeyHash> in_use;
  std::string key;
  std::vector<double> constants;
  for (std::uint32_t slot = 0; slot < texts_.size(); ++slot) {
    constants.clear();
    if (is_formula(slot) &&
        formula_shape_key(texts_[slot].substr(1), index.key(slot), key, constants)) {
      in_use.insert(key);
    }
  }
  std::erase_if(trees_, [&](const auto& entry) { return !in_use.contains(entry.first); });
  recent_tree_ = nullptr;
  tree_limit_ = std::max(2 * trees_.size(), kMinTreeLimit);
}

std::vector<CellCoord> IncrementalRecalc::recalculate_everything(SheetValues& values,
                                                                 bool recheck) {
  last_full_ = true;
  EvalContext ctx(values.index_, texts_);
  std::swap(ctx.trees, trees_);
  std::vector<std::uint32_t> all(values.index_.size());
  std::iota(all.begin(), all.end(), 0u);
  evaluate_roots(ctx, all);
  std::swap(ctx.trees, trees_);
  std::vector<CellValue> before = std::exchange(values.values_, ctx.take_values());
  text_bytes_ = 0;
  std::vector<CellCoord> changed;
  for (std::size_t slot = 0; slot < before.size(); ++slot) {
    const CellValue& now = values.values_[slot];
    text_bytes_ += text_size(now);
    if (!same_bits(before[slot], now)) changed.push_back(values.index_.key(slot));
  }
  if (recheck) acyclic_ = acyclic(values.index_);
  prune_trees(values.index_);
  return changed;
}

std::vector<CellCoord> IncrementalRecalc::update(const SheetInputs& inputs,
                                                 std::span<const CellCoord> written,
                                                 SheetValues& values) {
  last_full_ = false;
  bool moved = false;  // a cell was stored or erased, so slots move
  bool references_added = false, references_removed = false;
  for (const CellCoord cell : written) {
    const auto slot = values.index_.find(cell.col, cell.row);
    const auto input = inputs.find(cell);
    if (slot.has_value() != (input != inputs.end())) moved = true;
    if (dependencies_.precedents(cell) != nullptr) references_removed = true;
    dependencies_.remove(cell);
    if (input != inputs.end() && !input->second.empty() && input->second.front() == '=') {
      FormulaPrecedents precedents = precedents_of(input->second, cell);
      if (!precedents.ranges.empty()) references_added = true;
      dependencies_.add(cell, std::move(precedents));
    }
  }
  // Only added references can close a cycle and only removed ones can open one. A cycle closed
  // now runs through a written formula, so the walk of its dependants meets all of it.
  const bool recheck = acyclic_ ? references_added : references_removed;
  // Entries that moved in memory (a cell erased and stored again, say) are found anew.
  if (inputs.relocations() != input_relocations_) moved = true;
  if (moved) {
    // The index again, and each value carried to its cell's new slot.
    CellIndex old_index = std::move(values.index_);
    std::vector<CellValue> old_values = std::move(values.values_);
    values.index_ = index_inputs(inputs, texts_);
    input_relocations_ = inputs.relocations();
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
    place_.assign(values.index_.size(), kUnmarked);
  }
  if (!exact()) return with_written(recalculate_everything(values, recheck), written);

  // The written cells, the clock readers and everything that reads them, transitively, with
  // the readers of each affected cell among them (as slots) for the cycle check below.
  const CellIndex& index = values.index_;
  std::vector<std::uint32_t> affected;
  std::vector<std::uint32_t> readers;
  std::vector<std::uint32_t> readers_start;
  const auto mark = [&](std::optional<std::size_t> slot) {
    if (!slot || place_[*slot] != kUnmarked) return;
    place_[*slot] = static_cast<std::uint32_t>(affected.size());
    affected.push_back(static_cast<std::uint32_t>(*slot));
  };
  const auto unmark_all = [&] {
    for (const std::uint32_t slot : affected) place_[slot] = kUnmarked;
  };
  for (const CellCoord cell : written) mark(index.find(cell.col, cell.row));
  for (const CellCoord cell : dependencies_.volatile_cells()) mark(index.find(cell.col, cell.row));
  for (const CellCoord cell : written) {
    // A cell that lost its input reads as empty now: its readers are affected.
    if (index.find(cell.col, cell.row)) continue;
    dependencies_.for_each_reader(
        cell, [&](CellCoord reader) { mark(index.find(reader.col, reader.row)); });
  }
  // Past this share of the sheet, the plain walk in row order costs less than the ordered one.
  const std::size_t limit = index.size() / 16 + 1024;
  for (std::size_t next = 0; next < affected.size(); ++next) {
    readers_start.push_back(static_cast<std::uint32_t>(readers.size()));
    dependencies_.for_each_reader(index.key(affected[next]), [&](CellCoord reader) {
      const auto slot = index.find(reader.col, reader.row);
      if (!slot) return;
      readers.push_back(static_cast<std::uint32_t>(*slot));
      mark(slot);
    });
    if (affected.size() > limit) {
      unmark_all();
      return with_written(recalculate_everything(values, recheck), written);
    }
  }
  readers_start.push_back(static_cast<std::uint32_t>(readers.size()));

  // Kahn's walk among the affected cells orders them for evaluation: each after every affected
  // cell it reads, so none waits for another and chains of any length never nest. A cycle
  // there leaves cells unreached, and makes the order matter.
  std::vector<std::uint32_t> waiting(affected.size(), 0);
  for (const std::uint32_t slot : readers) ++waiting[place_[slot]];
  std::vector<std::uint32_t> ready;
  for (std::uint32_t k = 0; k < affected.size(); ++k) {
    if (waiting[k] == 0) ready.push_back(k);
  }
  std::vector<std::uint32_t> order;
  order.reserve(affected.size());
  while (!ready.empty()) {
    const std::uint32_t k = ready.back();
    ready.pop_back();
    order.push_back(affected[k]);
    for (std::uint32_t e = readers_start[k]; e < readers_start[k + 1]; ++e) {
      if (--waiting[place_[readers[e]]] == 0) ready.push_back(place_[readers[e]]);
    }
  }
  unmark_all();
  if (order.size() != affected.size()) {
    acyclic_ = false;
    return with_written(recalculate_everything(values, false), written);
  }

  for (const std::uint32_t slot : affected) text_bytes_ -= text_size(values.values_[slot]);
  EvalContext ctx(index, texts_, std::move(values.values_));
  for (const std::uint32_t slot : affected) ctx.state(slot) = CellState::Pending;
  std::swap(ctx.trees, trees_);
  evaluate_roots(ctx, order);
  std::swap(ctx.trees, trees_);
  values.values_ = ctx.take_values();
  for (const std::uint32_t slot : affected) text_bytes_ += text_size(values.values_[slot]);
  prune_trees(index);
  if (text_bytes_ > order_free_text_bytes(index.size())) {
    return with_written(recalculate_everything(values, false), written);
  }

  std::vector<CellCoord> changed;
  changed.reserve(affected.size() + written.size());
  for (const std::uint32_t slot : affected) changed.push_back(index.key(slot));
  return with_written(std::move(changed), written);
}

}  // namespace quillo
