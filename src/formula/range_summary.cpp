/*
 * Evaluates and summarises large ranges that reach the last row of the index, keeping progress in
 * one RangeSummary per range in the recalculation's caches. summarise first evaluates the cells
 * still pending from pending_from on. It then folds final cells into the counts and totals from
 * final_until on, so each later call only continues where the last one stopped.
 * summarised_aggregate answers SUM, PRODUCT, AVERAGE, MIN, MAX and the counts from that summary.
 * next_pending_formula_of_walk hands its caller, one at a time, the pending formulas of the range
 * a formula such as "=SUM(...)" walks first.
 */
#include "formula/range_summary.h"

#include <cmath>
#include <optional>
#include <utility>

#include "formula/arguments.h"
#include "formula/evaluator.h"

namespace quillo {

namespace {

// Walks over many cells read their inputs and values scattered over the heap.
auto fetch_ahead(const EvalContext& ctx) {
  // Prefetches a slot's input text ahead of the walk's use of it.
  return [&ctx](std::size_t slot) { __builtin_prefetch(ctx.input(slot).data()); };
}

// Smaller ranges are walked; a summary would cost more than it saves.
constexpr std::uint64_t kMinSummarisedCells = std::uint64_t{1} << 16;

// Walks the range from pending_from and evaluates the first pending cell it finds. The walk
// restarts after each evaluation, because that evaluation can change the states of other cells in
// the range. pending_from moves past every cell that is not pending, so a restart never rescans
// those cells.
void evaluate_pending(EvalContext& ctx, const CellRange& range, RangeSummary& s) {
  while (true) {
    std::optional<std::pair<std::size_t, std::uint64_t>> next;
    ctx.index().for_each_in(
        range,
        [&](std::size_t slot, std::uint64_t position) {
          if (ctx.state(slot) == CellState::Pending) {
            next.emplace(slot, position);
            return false;
          }
          s.pending_from = position + 1;
          return true;
        },
        s.pending_from, fetch_ahead(ctx));
    if (!next) {
      s.pending_from = range.cell_count();
      return;
    }
    // Cells it evaluates in turn move `pending_from` past themselves.
    evaluate_slot(ctx, next->first);
    // Even when the evaluation moved nothing, the cell just evaluated is now behind pending_from.
    // max keeps any further advance a nested evaluation made.
    s.pending_from = std::max(s.pending_from, next->second + 1);
  }
}

// Numbers, and booleans read as 1 or 0, feed numeric, the sum, the product and the extremes. min
// and max start at +inf and -inf, so the first value replaces each of them.
void take_number(RangeSummary& s, double x) {
  ++s.numeric;
  s.sum += x;
  s.product *= x;
  s.min = std::fmin(s.min, x);
  s.max = std::fmax(s.max, x);
}

// Folds Done cells into the counts from final_until on, and stops at the first cell that is not
// Done. final_until is left on that cell, so the next call resumes there without counting anything
// twice. complete is set only when the walk reaches the end of the range.
void extend_final_cells(EvalContext& ctx, const CellRange& range, RangeSummary& s) {
  bool stopped = false;
  ctx.index().for_each_in(
      range,
      [&](std::size_t slot, std::uint64_t position) {
        if (ctx.state(slot) != CellState::Done) {
          s.final_until = position;
          stopped = true;
          return false;
        }
        const CellValue& v = ctx.value(slot);
        ++s.stored;
        if (v.is_empty()) {
          ++s.empty_values;
        } else {
          ++s.non_empty;
        }
        // An error counts as stored and non-empty but adds nothing to the numbers. Only the first
        // error is kept.
        if (v.is_error()) {
          if (!s.first_error) s.first_error = v.as_error();
        } else if (v.is_number()) {
          ++s.numbers;
          take_number(s, v.as_number());
        } else if (v.is_bool()) {
          take_number(s, v.as_bool() ? 1.0 : 0.0);
        }
        s.final_until = position + 1;
        return true;
      },
      s.final_until);
  s.complete = !stopped;
}

// CountBlank counts the cells that are not stored, plus the stored cells whose value is empty. For
// example, 100 cells with 30 stored, 5 of them empty, give 75.
CellValue count_value_of(SummaryFunction function, std::uint64_t cells, std::uint64_t stored,
                         std::uint64_t numbers, std::uint64_t non_empty,
                         std::uint64_t empty_values) {
  switch (function) {
    case SummaryFunction::Count:
      return count_value(numbers);
    case SummaryFunction::CountA:
      return count_value(non_empty);
    default:
      return count_value(cells - stored + empty_values);
  }
}

// A count over a range some of whose cells are under evaluation, each read as "#CYCLE!".
CellValue count_with_cycles(EvalContext& ctx, SummaryFunction function, const CellRange& range,
                            const RangeSummary& s) {
  const CellIndex& index = ctx.index();
  // A range that covers every row of the index reads its counts column by column from the
  // DoneTally, which is made on first use. Stored cells that are not yet Done are added to
  // non_empty as cycles.
  if (range.r0 <= index.first_row() && range.r1 >= index.last_row()) {
    if (!ctx.ranges.tally) ctx.ranges.tally = std::make_unique<DoneTally>(ctx);
    const Tally t = ctx.ranges.tally->columns(range.c0, range.c1);
    return count_value_of(function, range.cell_count(), t.stored, t.numbers,
                          t.non_empty + (t.stored - t.done), t.empty_values);
  }
  // For other ranges, the counts of the final prefix are extended by a walk over the rest. In that
  // walk, a cell under evaluation counts as stored and non-empty, so COUNTA includes it while
  // COUNT and COUNTBLANK do not.
  std::uint64_t stored = s.stored, numbers = s.numbers, non_empty = s.non_empty,
                empty_values = s.empty_values;
  index.for_each_in(
      range,
      [&](std::size_t slot, std::uint64_t) {
        ++stored;
        if (ctx.state(slot) != CellState::Done) {
          ++non_empty;  // a cycle
          return true;
        }
        const CellValue& v = ctx.value(slot);
        numbers += v.is_number();
        non_empty += !v.is_empty();
        empty_values += v.is_empty();
        return true;
      },
      s.final_until);
  return count_value_of(function, range.cell_count(), stored, numbers, non_empty, empty_values);
}

// Functions whose evaluation begins with a walk of their first argument, and whether that
// argument must be the only one.
struct Walker {
  std::string_view name;
  bool single;
};
constexpr Walker kWalkers[] = {{"SUM", true},    {"PRODUCT", true},    {"AVERAGE", true},
                               {"MIN", true},    {"MAX", true},        {"COUNT", true},
                               {"COUNTA", true}, {"COUNTBLANK", true}, {"COUNTIF", false},
                               {"SUMIF", false}, {"AVERAGEIF", false}};

// Matching ignores ASCII case, because clearing bit 0x20 upper-cases a letter. So "sum" matches
// "SUM".
const Walker* walker_named(std::string_view name) {
  for (const Walker& w : kWalkers) {
    if (w.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      same = (name[i] & ~0x20) == w.name[i];
    }
    if (same) return &w;
  }
  return nullptr;
}

// The name a formula text calls first, as in "=SUM(": letters right behind the "=" and
// before a parenthesis; empty otherwise.
std::string_view leading_call(std::string_view formula) {
  // Starts after the first character, which is taken to be the "=". "=SUM (" and "=(1)" both give
  // an empty name, because the name must be at least one letter directly followed by "(".
  std::size_t i = 1;
  while (i < formula.size() && ((formula[i] | 0x20) >= 'a' && (formula[i] | 0x20) <= 'z')) ++i;
  if (i == 1 || i >= formula.size() || formula[i] != '(') return {};
  return formula.substr(1, i - 1);
}

// The summarised range that the formula of `slot` walks first, if any.
std::optional<CellRange> walked_range(EvalContext& ctx, std::uint32_t slot) {
  // The cheap text test runs first and turns away most formulas before the tree is fetched.
  const Walker* walker = walker_named(leading_call(ctx.input(slot)));
  if (!walker) return std::nullopt;
  const Expr* tree = shared_formula_tree(ctx, slot);
  const auto* call = tree ? tree->as<FunctionExpr>() : nullptr;
  // The tree must confirm what the text suggested: a resolved function of that name whose first
  // argument is a range. For the single-argument functions, that range must be the only argument.
  if (!call || !call->function || call->args.empty() ||
      (walker->single && call->args.size() != 1) || call->args[0]->kind() != Expr::Kind::Range ||
      call->name != walker->name) {
    return std::nullopt;
  }
  // The range is resolved relative to the key of the formula's own cell.
  const CellRange range = *expr_cell_range(*call->args[0], ctx.index().key(slot));
  if (!summarised(ctx, range)) return std::nullopt;
  return range;
}

}  // namespace

// Returns the first pending formula in the range the formula of slot walks, evaluating any pending
// non-formula cells on the way. Returns nothing when no pending formula is left or when the
// formula walks no summarised range. While a formula is being returned, slot stays in
// waiting_walks with its range, so the next call skips the text and tree checks.
std::optional<std::uint32_t> next_pending_formula_of_walk(EvalContext& ctx, std::uint32_t slot) {
  // A formula waits here once per pending formula of its range: its range is looked up once.
  std::optional<CellRange> range;
  // Testing for empty first avoids hashing slot when no walk is waiting.
  const auto it = ctx.ranges.waiting_walks.empty() ? ctx.ranges.waiting_walks.end()
                                                   : ctx.ranges.waiting_walks.find(slot);
  if (it != ctx.ranges.waiting_walks.end()) {
    range = it->second;
  } else {
    range = walked_range(ctx, slot);
    if (!range) return std::nullopt;
  }
  RangeSummary& s = ctx.ranges.summaries[*range];
  std::optional<std::uint32_t> next;
  ctx.index().for_each_in(
      *range,
      [&](std::size_t cell, std::uint64_t position) {
        if (ctx.state(cell) == CellState::Pending) {
          if (ctx.is_formula(cell)) {
            next = static_cast<std::uint32_t>(cell);
            return false;
          }
          evaluate_slot(ctx, cell);
        }
        s.pending_from = position + 1;
        return true;
      },
      s.pending_from, fetch_ahead(ctx));
  if (next) {
    ctx.ranges.waiting_walks.insert_or_assign(slot, *range);
  } else {
    s.pending_from = range->cell_count();
    ctx.ranges.waiting_walks.erase(slot);
  }
  return next;
}

// Only ranges of at least 2^16 cells are summarised, and only when the index has stored cells and
// the range reaches its last row.
bool summarised(const EvalContext& ctx, const CellRange& range) {
  const CellIndex& index = ctx.index();
  return range.cell_count() >= kMinSummarisedCells && index.size() != 0 &&
         range.r1 >= index.last_row();
}

const RangeSummary& summarise(EvalContext& ctx, const CellRange& range) {
  RangeSummary& s = ctx.ranges.summaries[range];  // map nodes never move
  // A complete summary is final for this recalculation and is returned without walking anything.
  if (s.complete) return s;
  if (s.pending_from < range.cell_count()) evaluate_pending(ctx, range, s);
  extend_final_cells(ctx, range, s);
  return s;
}

CellValue summarised_aggregate(EvalContext& ctx, SummaryFunction function, const CellRange& range) {
  const RangeSummary& s = summarise(ctx, range);
  // Counts can still be answered while some cells are under evaluation, but the other functions
  // cannot.
  const bool counting = function == SummaryFunction::Count || function == SummaryFunction::CountA ||
                        function == SummaryFunction::CountBlank;
  if (counting) {
    if (!s.complete) return count_with_cycles(ctx, function, range, s);
    return count_value_of(function, range.cell_count(), s.stored, s.numbers, s.non_empty,
                          s.empty_values);
  }
  // The first error met row by row, or the first cell under evaluation, which reads as a cycle.
  if (s.first_error) return CellValue::error(*s.first_error);
  if (!s.complete) return CellValue::error(FormulaError::Cycle);
  switch (function) {
    case SummaryFunction::Sum:
      return CellValue::number(s.sum);
    case SummaryFunction::Product:
      return CellValue::number(s.product);
    case SummaryFunction::Average:
      // AVERAGE over no numbers or booleans is #DIV/0!, and MIN and MAX over none are 0.
      if (s.numeric == 0) return CellValue::error(FormulaError::DivZero);
      return CellValue::number(s.sum / static_cast<double>(s.numeric));
    case SummaryFunction::Min:
      return CellValue::number(s.numeric == 0 ? 0.0 : s.min);
    case SummaryFunction::Max:
      return CellValue::number(s.numeric == 0 ? 0.0 : s.max);
    default:
      return CellValue::error(FormulaError::Error);
  }
}

}  // namespace quillo
