#include "formula/incremental_recalc.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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
  acyclic_ = values.cycle_free_;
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

std::vector<CellCoord> IncrementalRecalc::recalculate_everything(SheetValues& values) {
  last_full_ = true;
  EvalContext ctx(values.index_, texts_);
  std::swap(ctx.trees, trees_);
  acyclic_ = !evaluate_all(ctx);
  values.cycle_free_ = acyclic_;
  std::swap(ctx.trees, trees_);
  std::vector<CellValue> before = std::exchange(values.values_, ctx.take_values());
  text_bytes_ = 0;
  std::vector<CellCoord> changed;
  for (std::size_t slot = 0; slot < before.size(); ++slot) {
    const CellValue& now = values.values_[slot];
    text_bytes_ += text_size(now);
    if (!same_bits(before[slot], now)) changed.push_back(values.index_.key(slot));
  }
  prune_trees(values.index_);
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
    if (slot.has_value() != (input != inputs.end())) moved = true;
    dependencies_.remove(cell);
    if (input != inputs.end() && !input->second.empty() && input->second.front() == '=') {
      dependencies_.add(cell, precedents_of(input->second, cell));
    }
  }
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
  // A cycle, or one a removed reference may have opened, makes the order matter. A cycle closed
  // now runs through a written formula, so the walk of its dependants meets all of it.
  if (!exact()) return with_written(recalculate_everything(values), written);

  // The written cells, the clock readers and everything that reads them, transitively.
  const CellIndex& index = values.index_;
  std::vector<std::uint32_t> affected;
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
  // Past this share of the sheet, recalculating all of it costs less than finding the share.
  const std::size_t limit = index.size() / 16 + 1024;
  for (std::size_t next = 0; next < affected.size(); ++next) {
    dependencies_.for_each_reader(index.key(affected[next]), [&](CellCoord reader) {
      mark(index.find(reader.col, reader.row));
    });
    if (affected.size() > limit) {
      unmark_all();
      return with_written(recalculate_everything(values), written);
    }
  }
  unmark_all();

  for (const std::uint32_t slot : affected) text_bytes_ -= text_size(values.values_[slot]);
  EvalContext ctx(index, texts_, std::move(values.values_));
  for (const std::uint32_t slot : affected) ctx.state(slot) = CellState::Pending;
  std::swap(ctx.trees, trees_);
  // The same walk as a full recalculation's orders the affected cells; a cycle among them was
  // closed by this edit.
  const bool cyclic = evaluate_roots(ctx, affected);
  std::swap(ctx.trees, trees_);
  values.values_ = ctx.take_values();
  for (const std::uint32_t slot : affected) text_bytes_ += text_size(values.values_[slot]);
  prune_trees(index);
  std::vector<CellCoord> changed;
  if (cyclic || text_bytes_ > order_free_text_bytes(index.size())) {
    // Compared with the values just computed, not with those before the edit: the affected
    // cells are reported as well.
    changed = recalculate_everything(values);
  }
  changed.reserve(changed.size() + affected.size() + written.size());
  for (const std::uint32_t slot : affected) changed.push_back(index.key(slot));
  return with_written(std::move(changed), written);
}

}  // namespace quillo
