/*
 * Builds per-range tables holding each position's evaluated value, its number and words of
 * has-number bits, so criteria functions read by more than one formula test positions by bit masks
 * or by an index of equal values rather than walking the sheet again. criteria_table decides from
 * ctx's per-range cache whether a positional table is worth building, and builds it once the
 * range's formula cells are done. criteria_total turns tables and criteria into a count and sum,
 * walking either the rarest equality match or whole mask words. aligned_tables builds compact
 * tables of stored cells, whose totals AlignedTables::total memoises per criterion.
 */
#include "formula/criteria_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "formula/eval_context.h"
#include "formula/evaluator.h"
#include "formula/position_masks.h"
#include "formula/range_summary.h"

namespace quillo {

namespace {

const CellValue kEmpty;

// Ranges longer than this are never laid out by position.
constexpr std::uint64_t kMaxTablePositions = std::uint64_t{1} << 20;
// Nor are ranges mostly made of empty cells, whose sparse walk is cheap already.
bool dense_enough(std::uint64_t length, std::uint64_t stored) {
  // Example: 10000 positions with 3000 stored pass (10000 <= 10096); with 2000 stored they do not
  // (10000 > 8096).
  return length <= 2 * stored + 4096;
}

template <class Map, class Key>
std::span<const std::uint32_t> positions_of(const Map& map, const Key& key) {
  const auto it = map.find(key);
  if (it == map.end()) return {};
  return it->second;
}

}  // namespace

void CriteriaTableDeleter::operator()(CriteriaTable* table) const {
  delete table;
}

void CriteriaTableDeleter::operator()(AlignedTables* tables) const {
  delete tables;
}

const CellValue& CriteriaTable::value(std::uint64_t position) const {
  // Positions without a stored cell hold null and read as the shared empty value.
  const CellValue* v = values_[position];
  return v ? *v : kEmpty;
}

const CriteriaTable::EqualityIndex& CriteriaTable::equality_index() const {
  // Built on first request and kept; positions are pushed in ascending order, which criteria_total
  // needs to trim and merge the lists.
  if (index_) return *index_;
  auto index = std::make_unique<EqualityIndex>();
  for (std::size_t p = 0; p < values_.size(); ++p) {
    if (!values_[p]) continue;
    const auto position = static_cast<std::uint32_t>(p);
    if (has_number(p)) {
      const double x = numbers_[p];
      // Negative zero is folded to 0.0 so -0 and 0 share a key; NaN, equal to nothing, is left
      // out. Empty positions are never indexed, which is why a driving criterion must reject empty
      // cells.
      if (!std::isnan(x)) index->numbers[x == 0 ? 0.0 : x].push_back(position);
    } else {
      // Values without a number are keyed by their text; text_index keys every stored value, with
      // or without a number.
      index->texts_without_number[value_to_text(*values_[p])].push_back(position);
    }
  }
  index_ = std::move(index);
  return *index_;
}

const CriteriaTable::TextIndex& CriteriaTable::text_index() const {
  if (texts_) return *texts_;
  auto texts = std::make_unique<TextIndex>();
  for (std::size_t p = 0; p < values_.size(); ++p) {
    if (values_[p]) (*texts)[value_to_text(*values_[p])].push_back(static_cast<std::uint32_t>(p));
  }
  texts_ = std::move(texts);
  return *texts_;
}

CriteriaTable::EqualPositions CriteriaTable::equal_positions(
    const Criterion::Equality& equality) const {
  const EqualityIndex& index = equality_index();
  EqualPositions found;
  if (equality.number) {
    const double x = *equality.number;
    // The key is folded the same way as when the index was built.
    found.first = positions_of(index.numbers, x == 0 ? 0.0 : x);
  }
  if (equality.text_without_number) {
    found.second =
        positions_of(index.texts_without_number, std::string(*equality.text_without_number));
  }
  // equality() never fills both text fields, and alongside a number it asks only for positions
  // without one, so first and second never share a position.
  if (equality.text_of_any) {
    found.second = positions_of(text_index(), std::string(*equality.text_of_any));
  }
  return found;
}

const std::vector<std::uint64_t>& CriteriaTable::comparison_positions(
    Criterion::Comparison comparison) const {
  std::uint64_t bits;
  // The operand is compared by its bits, so a NaN operand still finds its cached mask while 0.0
  // and -0.0 keep separate ones.
  std::memcpy(&bits, &comparison.operand, sizeof bits);
  if (last_comparison_ && last_comparison_->op == comparison.op &&
      last_comparison_->operand_bits == bits) {
    // Only the last comparison is kept; the returned reference is rewritten by the next call with
    // another op or operand, so it must be used before then.
    return last_comparison_->mask;
  }
  if (!last_comparison_) last_comparison_.emplace();
  last_comparison_->op = comparison.op;
  last_comparison_->operand_bits = bits;
  std::vector<std::uint64_t>& mask = last_comparison_->mask;
  // Positions without a stored cell hold 0.0 with their has-number bit set, so they compare as the
  // number 0.
  comparison_mask(numbers_.data(), numbers_.size(), comparison.op, comparison.operand, mask);
  // A value without a number is held as NaN, which passes "<>" only; it must pass nothing.
  if (comparison.op == Criterion::Op::Ne) {
    for (std::size_t w = 0; w < mask.size(); ++w) mask[w] &= has_number_[w];
  }
  return mask;
}

void CriteriaTable::narrow(const Criterion& criterion, std::vector<std::uint64_t>& mask,
                           std::size_t length) const {
  if (const auto comparison = criterion.comparison()) {
    const std::vector<std::uint64_t>& passed = comparison_positions(*comparison);
    // A comparison costs one AND per word from the cached mask; other criteria are tested bit by
    // bit below.
    for (std::size_t w = 0; w < mask.size(); ++w) mask[w] &= passed[w];
    return;
  }
  for (std::size_t w = 0; w < mask.size(); ++w) {
    // Only positions still set are tested, lowest first; bits &= bits - 1 clears the lowest bit of
    // the copy while mask[w] loses the failures.
    for (std::uint64_t bits = mask[w]; bits != 0; bits &= bits - 1) {
      const std::size_t p = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
      if (p >= length) break;
      if (!criterion.matches(value(p), number(p))) mask[w] &= ~(std::uint64_t{1} << (p % 64));
    }
  }
}

class CriteriaTableBuilder {
 public:
  // By position in the range, or, when `compact`, by order among the stored cells.
  static std::unique_ptr<CriteriaTable, CriteriaTableDeleter> build(EvalContext& ctx,
                                                                    const CellRange& range,
                                                                    std::uint64_t stored,
                                                                    bool compact = false) {
    // Compact tables give each stored cell one position in row-major order; otherwise every cell
    // of the range has one, stored or not.
    const auto length = static_cast<std::size_t>(compact ? stored : range.cell_count());
    auto table = build_from(ctx, length, stored, [&](auto&& put) {
      std::size_t next = 0;
      ctx.index().for_each_in(range, [&](std::size_t slot, std::uint64_t position) {
        put(compact ? next++ : static_cast<std::size_t>(position), slot);
        return true;
      });
    });
    // The cells left out, so totals can add them back when a criterion matches empty cells.
    if (compact) table->empties_ = range.cell_count() - stored;
    return table;
  }

  // A table of `length` positions, `stored` of which fill(put) gives as put(position, slot).
  template <class Fill>
  static std::unique_ptr<CriteriaTable, CriteriaTableDeleter> build_from(EvalContext& ctx,
                                                                         std::size_t length,
                                                                         std::uint64_t stored,
                                                                         Fill&& fill) {
    std::unique_ptr<CriteriaTable, CriteriaTableDeleter> table(new CriteriaTable);
    table->values_.assign(length, nullptr);
    // Empty cells read as the number 0.
    table->numbers_.assign(length, 0.0);
    // The spare bits of the last word are cleared: length 70 gives two words, the second 2^6 - 1 =
    // 0x3F.
    table->has_number_.assign((length + 63) / 64, ~std::uint64_t{0});
    if (length % 64 != 0) table->has_number_.back() = (std::uint64_t{1} << (length % 64)) - 1;
    table->stored_ = stored;
    double magnitude = 0;  // NaN and infinities fail the integer test below
    bool integers = true;
    fill([&](std::size_t p, std::size_t slot) {
      const CellValue& value = evaluate_slot(ctx, slot);
      // The table keeps the address of the value evaluate_slot returns.
      table->values_[p] = &value;
      const auto x = value_to_number(value);
      table->numbers_[p] = x.value_or(std::numeric_limits<double>::quiet_NaN());
      if (!x) table->has_number_[p / 64] &= ~(std::uint64_t{1} << (p % 64));
      if (x) {
        magnitude += std::fabs(*x);
        integers = integers && std::trunc(*x) == *x;
      }
    });
    // 9007199254740992 is 2^53: when every number is an integer and their absolute values sum to
    // at most that, every partial sum is exact as a double, so criteria_total may take the integer
    // path.
    table->exact_integers_ = integers && magnitude <= 9007199254740992.0;
    return table;
  }
};

const CriteriaTable* criteria_table(EvalContext& ctx, const CellRange& range) {
  CriteriaTableEntry& entry = ctx.ranges.criteria_tables[range];
  if (entry.table) return entry.table.get();
  // too_sparse is never cleared: once set, the range is never tabled.
  if (entry.too_sparse) return nullptr;
  // A range read by one formula only is walked as it is.
  if (++entry.uses < 2) return nullptr;
  const std::uint64_t length = range.cell_count();
  if (length > kMaxTablePositions) {
    entry.too_sparse = true;
    return nullptr;
  }
  // A remembered unfinished formula cell is checked alone; until it is done the range is not
  // walked again.
  if (entry.blocker && ctx.state(*entry.blocker) != CellState::Done) return nullptr;
  entry.blocker.reset();
  std::uint64_t stored = 0;
  ctx.index().for_each_in(range, [&](std::size_t slot, std::uint64_t) {
    // The walk stops at the first formula cell not yet done, since its value cannot be read yet,
    // and keeps it as the blocker.
    if (ctx.is_formula(slot) && ctx.state(slot) != CellState::Done) entry.blocker = slot;
    ++stored;
    return !entry.blocker;
  });
  if (entry.blocker) return nullptr;
  if (!dense_enough(length, stored)) {
    entry.too_sparse = true;
    return nullptr;
  }
  entry.table = CriteriaTableBuilder::build(ctx, range, stored);
  return entry.table.get();
}

CriteriaTotal criteria_total(const std::vector<const CriteriaTable*>& tables,
                             const std::vector<Criterion>& criteria, const CriteriaTable* sums) {
  CriteriaTotal total;
  if (tables.empty()) return total;  // an empty mask selects nothing
  std::uint64_t length = std::numeric_limits<std::uint64_t>::max();
  for (const CriteriaTable* table : tables) length = std::min(length, table->length());
  if (sums) length = std::min(length, sums->length());

  // The equality criterion with the fewest matches that no empty cell meets drives the walk:
  // no position outside its matches can match.
  std::optional<std::size_t> driver;
  CriteriaTable::EqualPositions driver_positions;
  for (std::size_t j = 0; j < tables.size(); ++j) {
    const auto equality = criteria[j].equality();
    // Empty positions are absent from the equality index, so a criterion that matches empty cells
    // could not list every position it passes.
    if (!equality || criteria[j].matches(kEmpty)) continue;
    const auto positions = tables[j]->equal_positions(*equality);
    if (!driver || positions.first.size() + positions.second.size() <
                       driver_positions.first.size() + driver_positions.second.size()) {
      driver = j;
      driver_positions = positions;
    }
  }

  const auto visit = [&](std::uint64_t p) {
    for (std::size_t j = 0; j < tables.size(); ++j) {
      // The driver's criterion holds at every position it gives.
      if (j == driver) continue;
      if (!criteria[j].matches(tables[j]->value(p), tables[j]->number(p))) return;
    }
    if (!sums) {
      ++total.count;
    } else if (const auto x = sums->number(p)) {
      total.sum += *x;
      ++total.count;
    }
  };

  if (!driver) {
    // Every position may match: the criteria are tested a word of positions at a time.
    const auto n = static_cast<std::size_t>(length);
    // Example: length 130 gives three words, the last with its 2 low bits set.
    std::vector<std::uint64_t> mask((n + 63) / 64, ~std::uint64_t{0});
    if (n % 64 != 0) mask.back() = (std::uint64_t{1} << (n % 64)) - 1;
    for (std::size_t j = 0; j < tables.size(); ++j) tables[j]->narrow(criteria[j], mask, n);
    if (sums) {
      const auto words = sums->number_words();
      for (std::size_t w = 0; w < mask.size(); ++w) mask[w] &= words[w];
    }
    for (const std::uint64_t word : mask)
      total.count += static_cast<std::uint64_t>(__builtin_popcountll(word));
    if (!sums) return total;
    // Every sum number is an integer within 2^53, so they add exactly.
    if (sums->exact_integers()) {
      total.sum = masked_integer_sum(sums->numbers(), mask);
      return total;
    }
    const double* numbers = sums->numbers();
    for (std::size_t w = 0; w < mask.size(); ++w) {
      for (std::uint64_t bits = mask[w]; bits != 0; bits &= bits - 1) {
        total.sum += numbers[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))];
      }
    }
    return total;
  }
  auto [a, b] = driver_positions;
  const auto below = [&](std::span<const std::uint32_t> list) {
    return list.first(static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), length) -
                                               list.begin()));
  };
  // The index lists cover the whole table; lower_bound on each ascending list drops positions at
  // or past the shared length.
  a = below(a);
  b = below(b);
  // With the driver as the only criterion and no sums, every listed position matches.
  if (tables.size() == 1 && !sums) {
    total.count = a.size() + b.size();
    return total;
  }
  // The two lists merged, in position order.
  std::size_t i = 0, k = 0;
  // Both lists ascend and share no position, so the merge visits each once, in order.
  while (i < a.size() || k < b.size()) {
    if (k == b.size() || (i < a.size() && a[i] < b[k])) {
      visit(a[i++]);
    } else {
      visit(b[k++]);
    }
  }
  return total;
}

CriteriaTotal AlignedTables::total(const Criterion& criterion) const {
  // Criteria with equal keys match the same values and share one memoised total.
  auto [it, added] = totals_.try_emplace(criterion.key());
  if (!added) return it->second;
  CriteriaTotal total;
  const auto comparison = criterion.comparison();
  // Only comparisons with a real operand are counted; the second distinct one builds the sorted
  // form, which then serves it and each later one, while the first walks the table.
  if (comparison && !std::isnan(comparison->operand) && ++comparisons_ == 2) {
    sorted_ = SortedCriteria::build(*criteria_, sums_);
  }
  if (comparison && !std::isnan(comparison->operand) && sorted_) {
    const SortedCriteria::Total sorted = sorted_->total(*comparison);
    total = CriteriaTotal{sorted.count, sorted.sum};
  } else {
    total = criteria_total({criteria_}, {criterion}, sums_);
  }
  // Positions without a stored cell are not in the tables; they count when the criterion matches
  // an empty cell and add nothing to the sum.
  if (criterion.matches(kEmpty)) total.count += empties_;
  return it->second = total;
}

namespace {

// The stored cells of `range` below `length`, as (position, slot), ascending.
std::vector<std::pair<std::uint64_t, std::uint32_t>> stored_below(const EvalContext& ctx,
                                                                  const CellRange& range,
                                                                  std::uint64_t length) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> cells;
  ctx.index().for_each_in(range, [&](std::size_t slot, std::uint64_t position) {
    // Positions arrive ascending, so the first at or past length ends the walk.
    if (position >= length) return false;
    cells.emplace_back(position, static_cast<std::uint32_t>(slot));
    return true;
  });
  return cells;
}

}  // namespace

const AlignedTables* aligned_tables(EvalContext& ctx, const CellRange& range,
                                    const std::optional<CellRange>& sums, bool with_sums) {
  // A separate sum table is needed only when sums come from a range other than the criteria range.
  const bool other = with_sums && sums && !CellRangeEqual{}(*sums, range);
  if (!summarised(ctx, range) || (other && !summarised(ctx, *sums))) return nullptr;
  if (!summarise(ctx, range).complete) return nullptr;
  if (other && !summarise(ctx, *sums).complete) return nullptr;
  CriteriaTableEntry& entry = ctx.ranges.criteria_tables[range];
  for (const auto& tables : entry.aligned) {
    // An earlier AlignedTables is reused when it has the same with_sums and the same sum range, or
    // none.
    if (tables->with_sums_ != with_sums || tables->sum_range_.has_value() != other) continue;
    if (!other || CellRangeEqual{}(*tables->sum_range_, *sums)) return tables.get();
  }
  std::unique_ptr<AlignedTables, CriteriaTableDeleter> tables(new AlignedTables);
  tables->with_sums_ = with_sums;
  if (!other) {
    // Built once per range entry and shared by every AlignedTables without a separate sum range,
    // where it also serves as the sum table.
    if (!entry.compact) {
      entry.compact = CriteriaTableBuilder::build(ctx, range, summarise(ctx, range).stored, true);
    }
    tables->criteria_ = entry.compact.get();
    tables->sums_ = with_sums ? tables->criteria_ : nullptr;
    tables->empties_ = tables->criteria_->empties();
  } else {
    // Positions line up below the shorter range; a position where either range stores a cell
    // is kept, with the other's cell there or an empty one.
    tables->sum_range_ = *sums;
    const std::uint64_t length = std::min(range.cell_count(), sums->cell_count());
    const auto a = stored_below(ctx, range, length), b = stored_below(ctx, *sums, length);
    std::vector<std::pair<std::int64_t, std::int64_t>> slots;  // -1 where nothing is stored
    slots.reserve(std::max(a.size(), b.size()));
    // Each position stored by either range gets one slot pair. Example: ranges of 10 and 8 cells
    // give length 8; stored positions {1,3} and {3,6} give (a1,-1), (a3,b3), (-1,b6), and empties_
    // = 8 - 3 = 5.
    for (std::size_t i = 0, k = 0; i < a.size() || k < b.size();) {
      const std::uint64_t at =
          std::min(i < a.size() ? a[i].first : length, k < b.size() ? b[k].first : length);
      std::pair<std::int64_t, std::int64_t> here{-1, -1};
      if (i < a.size() && a[i].first == at) here.first = a[i++].second;
      if (k < b.size() && b[k].first == at) here.second = b[k++].second;
      slots.push_back(here);
    }
    const auto build = [&](auto side, std::uint64_t stored) {
      // Both tables have one position per pair; a side holding -1 leaves that position empty.
      return CriteriaTableBuilder::build_from(ctx, slots.size(), stored, [&](auto&& put) {
        for (std::size_t p = 0; p < slots.size(); ++p) {
          const std::int64_t slot = side(slots[p]);
          if (slot >= 0) put(p, static_cast<std::size_t>(slot));
        }
      });
    };
    tables->own_criteria_ = build([](const auto& s) { return s.first; }, a.size());
    tables->own_sums_ = build([](const auto& s) { return s.second; }, b.size());
    tables->criteria_ = tables->own_criteria_.get();
    tables->sums_ = tables->own_sums_.get();
    tables->empties_ = length - slots.size();
  }
  entry.aligned.push_back(std::move(tables));
  return entry.aligned.back().get();
}

}  // namespace quillo
