// VLOOKUP, HLOOKUP, INDEX, MATCH and CHOOSE. Lookups walk the stored cells of a line in order,
// evaluating each, and treat the empty cells between them as a block: the same cells are
// evaluated, in the same order, as a cell-by-cell walk would, and the answer is the same.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "formula/arguments.h"
#include "formula/function_families.h"
#include "formula/range_caches.h"
#include "model/number_text.h"

namespace quillo {

namespace {

CellValue error(FormulaError kind) {
  return CellValue::error(kind);
}

const CellValue kEmpty;

enum class Walk { Exact, Ascending, Descending };

// Whether the walk goes on past `cell`: for an exact walk, whether it differs from the key.
bool passes(Walk walk, const CellValue& key, const CellValue& cell) {
  switch (walk) {
    case Walk::Exact:
      return !values_equal(key, cell);
    case Walk::Ascending:
      return value_le_ignore_case(cell, key);
    case Walk::Descending:
      return value_le_ignore_case(key, cell);
  }
  return false;
}

// The exact-match index of `line`, built from the second exact lookup on when every stored cell
// of the line is final already (a literal, or a formula evaluated before): then evaluating the
// whole line changes nothing that a walk stopping at the match would see or leave behind.
// Whether an index of `line` may be built now: from its second lookup on, once every stored
// formula of the line is evaluated. The first formula still pending is remembered, so later
// lookups re-check it alone until it is done.
template <class Entry>
bool line_ready_for_index(EvalContext& ctx, const CellRange& line, Entry& entry) {
  if (++entry.lookups < 2) return false;
  if (entry.blocker && ctx.state(*entry.blocker) != CellState::Done) return false;
  entry.blocker.reset();
  ctx.index().for_each_in(line, [&](std::size_t slot, std::uint64_t) {
    if (ctx.is_formula(slot) && ctx.state(slot) != CellState::Done) entry.blocker = slot;
    return !entry.blocker;
  });
  return !entry.blocker;
}

const ExactIndex* exact_index(EvalContext& ctx, const CellRange& line) {
  LineIndex& entry = ctx.ranges.exact_lines[line];
  if (entry.index) return entry.index.get();
  if (!line_ready_for_index(ctx, line, entry)) return nullptr;
  // Gathered first so that the index is sized once.
  struct Stored {
    std::uint64_t position;
    std::size_t slot;
    const CellValue* value;
  };
  std::vector<Stored> stored;
  ctx.index().for_each_in(line, [&](std::size_t slot, std::uint64_t position) {
    stored.push_back({position, slot, &evaluate_slot(ctx, slot)});
    return true;
  });
  auto index = std::make_unique<ExactIndex>();
  index->reserve(stored.size());
  for (const Stored& cell : stored) index->add(cell.position, cell.slot, *cell.value);
  entry.index = std::move(index);
  return entry.index.get();
}

// The ordered index of `line`, built on the same terms as the exact index.
const OrderedIndex* ordered_index(EvalContext& ctx, const CellRange& line) {
  OrderedLine& entry = ctx.ranges.ordered_lines[line];
  if (entry.index) return entry.index.get();
  if (!line_ready_for_index(ctx, line, entry)) return nullptr;
  std::vector<std::pair<std::uint64_t, const CellValue*>> stored;
  ctx.index().for_each_in(line, [&](std::size_t slot, std::uint64_t position) {
    stored.emplace_back(position, &evaluate_slot(ctx, slot));
    return true;
  });
  entry.index = std::make_unique<OrderedIndex>(stored, line.cell_count());
  return entry.index.get();
}

// The cell along `line` (a one-row or one-column range) that the walk finds: the first equal
// cell for an exact walk, else the last cell before the first one that breaks the order. Its
// position is kNotFound when there is none; its slot is kNoSlot when it is empty or not known.
constexpr std::uint64_t kNotFound = ExactIndex::kNotFound;
using LineCell = ExactIndex::Cell;
LineCell walk_line(EvalContext& ctx, const CellRange& line, const CellValue& key, Walk walk) {
  const bool empty_passes = passes(walk, key, kEmpty);
  // A key equal to an empty cell may match a gap, which the index does not hold.
  if (walk == Walk::Exact && empty_passes) {
    if (const ExactIndex* index = exact_index(ctx, line)) return index->find(key);
  }
  if (walk != Walk::Exact) {
    if (const OrderedIndex* index = ordered_index(ctx, line)) {
      if (const auto stop = index->stop(key, walk == Walk::Ascending)) {
        if (*stop == 0) return {kNotFound, CellIndex::kNoSlot};
        return {*stop - 1, CellIndex::kNoSlot};
      }
    }
  }
  LineCell found{kNotFound, CellIndex::kNoSlot};
  std::uint64_t next = 0;
  bool stopped = false;
  // Empty cells [next, end): the exact walk matches the first, the ordered walks pass them all
  // or stop at the first.
  const auto empties = [&](std::uint64_t end) {
    if (end <= next) return;
    if (walk == Walk::Exact) {
      if (!empty_passes) found = {next, CellIndex::kNoSlot}, stopped = true;
    } else if (empty_passes) {
      found = {end - 1, CellIndex::kNoSlot};
    } else {
      stopped = true;
    }
  };
  ctx.index().for_each_in(line, [&](std::size_t slot, std::uint64_t position) {
    empties(position);
    if (stopped) return false;
    const bool pass = passes(walk, key, evaluate_slot(ctx, slot));
    next = position + 1;
    if (walk == Walk::Exact) {
      if (!pass) found = {position, slot}, stopped = true;
    } else if (pass) {
      found = {position, slot};
    } else {
      stopped = true;
    }
    return !stopped;
  });
  if (!stopped) empties(line.cell_count());
  return found;
}

CellValue lookup_in_table(EvalContext& ctx, ArgList args, bool vertical) {
  if (args.size() < 3) return error(FormulaError::Error);
  CellValue key = evaluate_expr(ctx, *args[0]);
  if (key.is_error()) return key;
  const auto table = expr_cell_range(ctx, *args[1]);
  if (!table) return error(FormulaError::Ref);
  double index;
  if (!read_number(evaluate_expr(ctx, *args[2]), index)) return error(FormulaError::Value);
  const auto n = saturating_cast<std::int64_t>(index);
  if (n < 1) return error(FormulaError::Value);
  const std::uint64_t span = vertical ? table->width() : table->height();
  if (static_cast<std::uint64_t>(n) > span) return error(FormulaError::Ref);
  Walk walk = Walk::Ascending;
  if (args.size() >= 4) {
    double mode;
    const bool exact =
        read_number(evaluate_expr(ctx, *args[3]), mode) && saturating_cast<std::int64_t>(mode) == 0;
    if (exact) walk = Walk::Exact;
  }
  const CellRange line = vertical ? CellRange{table->c0, table->r0, table->c0, table->r1}
                                  : CellRange{table->c0, table->r0, table->c1, table->r0};
  const LineCell found = walk_line(ctx, line, key, walk);
  if (found.position == kNotFound) return error(FormulaError::NotAvailable);
  const auto offset = static_cast<std::uint32_t>(n - 1);
  const auto at = static_cast<std::uint32_t>(found.position);
  if (!vertical) return evaluate_cell(ctx, table->c0 + at, table->r0 + offset);
  // The answer lies in the found cell's row: found from that cell, not searched for again.
  if (found.slot == CellIndex::kNoSlot) {
    return evaluate_cell(ctx, table->c0 + offset, table->r0 + at);
  }
  const std::size_t slot = ctx.index().slot_in_row_after(found.slot, table->c0 + offset, offset);
  return slot == CellIndex::kNoSlot ? CellValue() : evaluate_slot(ctx, slot);
}

CellValue fn_vlookup(EvalContext& ctx, ArgList args) {
  return lookup_in_table(ctx, args, true);
}
CellValue fn_hlookup(EvalContext& ctx, ArgList args) {
  return lookup_in_table(ctx, args, false);
}

// An optional argument's number truncated; nothing when absent or without a number.
std::optional<std::int64_t> whole_number_arg(EvalContext& ctx, ArgList args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  const auto x = value_to_number(evaluate_expr(ctx, *args[i]));
  if (!x) return std::nullopt;
  return saturating_cast<std::int64_t>(*x);
}

CellValue fn_index(EvalContext& ctx, ArgList args) {
  if (args.empty()) return error(FormulaError::Ref);
  const auto range = expr_cell_range(ctx, *args[0]);
  if (!range) return error(FormulaError::Ref);
  const auto row_arg = whole_number_arg(ctx, args, 1);
  const auto col_arg = whole_number_arg(ctx, args, 2);
  const std::int64_t row_number = row_arg.value_or(0);
  std::int64_t row = row_number, col = 1;
  if (col_arg) {
    col = *col_arg;
  } else if (range->r0 == range->r1) {
    row = 1;
    col = row_number;
  }
  if (row < 1 || col < 1) return error(FormulaError::Value);
  if (static_cast<std::uint64_t>(row) > range->height() ||
      static_cast<std::uint64_t>(col) > range->width()) {
    return error(FormulaError::Ref);
  }
  return evaluate_cell(ctx, range->c0 + static_cast<std::uint32_t>(col - 1),
                       range->r0 + static_cast<std::uint32_t>(row - 1));
}

CellValue fn_match(EvalContext& ctx, ArgList args) {
  if (args.size() < 2) return error(FormulaError::Error);
  const CellValue key = evaluate_expr(ctx, *args[0]);
  const auto range = expr_cell_range(ctx, *args[1]);
  if (!range) return error(FormulaError::NotAvailable);
  const CellRange line =
      range->r0 == range->r1 ? *range : CellRange{range->c0, range->r0, range->c0, range->r1};
  const std::int64_t type = whole_number_arg(ctx, args, 2).value_or(1);
  const Walk walk = type == 0 ? Walk::Exact : (type > 0 ? Walk::Ascending : Walk::Descending);
  const LineCell found = walk_line(ctx, line, key, walk);
  if (found.position == kNotFound) return error(FormulaError::NotAvailable);
  return count_value(found.position + 1);
}

CellValue fn_choose(EvalContext& ctx, ArgList args) {
  if (args.empty()) return error(FormulaError::Value);
  const auto x = value_to_number(evaluate_expr(ctx, *args[0]));
  if (!x) return error(FormulaError::Value);
  const auto n = saturating_cast<std::int64_t>(*x);
  if (n < 1 || static_cast<std::uint64_t>(n) >= args.size()) return error(FormulaError::Value);
  return evaluate_expr(ctx, *args[static_cast<std::size_t>(n)]);
}

constexpr FunctionEntry kLookupFunctions[] = {
    {"VLOOKUP", fn_vlookup, RangeArguments::Second},
    {"HLOOKUP", fn_hlookup, RangeArguments::Second},
    {"INDEX", fn_index, RangeArguments::First},
    {"MATCH", fn_match, RangeArguments::Second},
    {"CHOOSE", fn_choose},
};

}  // namespace

std::span<const FunctionEntry> lookup_functions() {
  return kLookupFunctions;
}

}  // namespace quillo
