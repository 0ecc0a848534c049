#include "formula/dependency_walk.h"

#include <algorithm>
#include <utility>

#include "formula/arguments.h"
#include "formula/evaluator.h"
#include "formula/parser.h"
#include "model/cell_key.h"

namespace quillo {

namespace {

bool is_single(const CellRange& range) {
  return range.c0 == range.c1 && range.r0 == range.r1;
}

// The reference nodes of `tree` in the order its evaluation meets them, so the walk finishes
// cells in the order a recursive evaluation would whenever every reference is read.
void reference_nodes(const Expr& tree, std::vector<const Expr*>& pending,
                     std::vector<const Expr*>& out) {
  out.clear();
  pending.assign(1, &tree);
  while (!pending.empty()) {
    const Expr& node = *pending.back();
    pending.pop_back();
    switch (node.kind()) {
      case Expr::Kind::CellRef:
      case Expr::Kind::Range:
        out.push_back(&node);
        break;
      case Expr::Kind::Unary:
        pending.push_back(node.as<UnaryExpr>()->operand.get());
        break;
      case Expr::Kind::Binary:
        pending.push_back(node.as<BinaryExpr>()->rhs.get());
        pending.push_back(node.as<BinaryExpr>()->lhs.get());
        break;
      case Expr::Kind::Function: {
        const auto& args = node.as<FunctionExpr>()->args;
        for (auto arg = args.rbegin(); arg != args.rend(); ++arg) pending.push_back(arg->get());
        break;
      }
      default:
        break;
    }
  }
}

// Whether a reference names, from any cell, only cells before that cell in row order: relative
// in both directions, and ending in a row above or to the left in the same row. A shared tree is
// resolved only where its references fall in the grid, so the offsets tell it alone.
bool upwards(const Expr& node) {
  const auto before = [](std::uint32_t col, std::uint32_t row, std::uint8_t relative) {
    const auto dc = static_cast<std::int32_t>(col), dr = static_cast<std::int32_t>(row);
    return relative == (kRelativeCol | kRelativeRow) && (dr < 0 || (dr == 0 && dc < 0));
  };
  if (const auto* ref = node.as<CellRefExpr>()) return before(ref->col, ref->row, ref->relative);
  const auto* range = node.as<RangeExpr>();
  if (range == nullptr ||
      range->relative != (kRelativeCol | kRelativeRow | kRelativeCol1 | kRelativeRow1))
    return false;
  // Both corners relative: the far corner is the larger offset in each direction.
  const auto larger = [](std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a) > static_cast<std::int32_t>(b) ? a : b;
  };
  return before(larger(range->c0, range->c1), larger(range->r0, range->r1), 3);
}

}  // namespace

void DependencyWalk::from(std::uint32_t root) {
  if (ctx_.state(root) == CellState::Done || closes_cycle(root)) return;
  const CellCoord at = ctx_.index().key(root);
  root_key_ = row_major_key(at.col, at.row);
  const Expr* tree = shared_formula_tree(ctx_, root);
  if (tree != nullptr && reads_final_only(references_of(*tree))) {
    evaluate_slot(ctx_, root);
    return;
  }
  push(root, tree);
  while (!stack_.empty()) {
    const std::size_t top = stack_.size() - 1;
    std::uint32_t child = 0;
    const Step step = advance(child);
    if (step == Step::Descend) {
      push(child, shared_formula_tree(ctx_, child));
      continue;
    }
    const std::uint32_t slot = stack_[top].slot;
    ranges_.resize(stack_[top].first);
    stack_.pop_back();
    ctx_.state(slot) = CellState::Pending;
    if (step == Step::Ready) {
      // Every formula it names is final: its evaluation reads and nests no other formula.
      evaluate_slot(ctx_, slot);
    } else {
      if (on_cycle_.empty()) on_cycle_.assign(ctx_.index().size(), 0);
      on_cycle_[slot] = 1;
      cyclic_.push_back(slot);
    }
  }
}

void DependencyWalk::push(std::uint32_t slot, const Expr* tree) {
  ctx_.state(slot) = CellState::InProgress;
  const auto first = static_cast<std::uint32_t>(ranges_.size());
  append_references(slot, tree);
  stack_.push_back({slot, first, first, kUnstarted});
}

void DependencyWalk::append_references(std::uint32_t slot, const Expr* tree) {
  const CellCoord origin = ctx_.index().key(slot);
  if (tree == nullptr) {
    // Not shared: parsed here as well as when evaluated. One that does not parse reads nothing.
    const auto own = parse_formula_at(ctx_.input(slot).substr(1), origin);
    if (!own) return;
    std::vector<const Expr*> nodes;
    reference_nodes(**own, pending_nodes_, nodes);
    for (const Expr* node : nodes) ranges_.push_back(*expr_cell_range(*node, origin));
    return;
  }
  for (const Expr* node : references_of(*tree).nodes) {
    ranges_.push_back(*expr_cell_range(*node, origin));
  }
}

const DependencyWalk::TreeReferences& DependencyWalk::references_of(const Expr& tree) {
  if (recent_.empty()) recent_.resize(kRecentTrees);
  TreeReferences& known = recent_[(reinterpret_cast<std::uintptr_t>(&tree) >> 4) % kRecentTrees];
  if (known.tree != &tree) {
    known.tree = &tree;
    reference_nodes(tree, pending_nodes_, known.nodes);
    known.upwards = false;
    known.other = false;
    for (const Expr* node : known.nodes) {
      if (upwards(*node)) {
        known.upwards = true;
      } else if (!fixed_without_formulas(*node)) {
        known.other = true;
      }
    }
  }
  return known;
}

bool DependencyWalk::fixed_without_formulas(const Expr& node) {
  const auto* ref = node.as<CellRefExpr>();
  const auto* range = node.as<RangeExpr>();
  if ((ref != nullptr && ref->relative != 0) || (range != nullptr && range->relative != 0)) {
    return false;
  }
  // The same cells from every formula of the tree; none of them ever waits.
  const CellRange cells = *expr_cell_range(node, {});
  if (!columns_indexed_) index_formula_columns();
  auto first = std::lower_bound(columns_.begin(), columns_.end(), cells.c0);
  for (; first != columns_.end() && *first <= cells.c1; ++first) {
    const auto k = static_cast<std::size_t>(first - columns_.begin());
    const auto begin = rows_.begin() + column_starts_[k];
    const auto end = rows_.begin() + column_starts_[k + 1];
    const auto at = std::lower_bound(begin, end, cells.r0);
    if (at != end && *at <= cells.r1) return false;
  }
  return true;
}

bool DependencyWalk::reads_final_only(const TreeReferences& references) const {
  // Before the root in row order, every cell is final while no cycle has been found.
  return !references.other && (!references.upwards || (row_order_ && cyclic_.empty()));
}

bool DependencyWalk::closes_cycle(std::uint32_t slot) const {
  return ctx_.state(slot) == CellState::InProgress || (!on_cycle_.empty() && on_cycle_[slot]);
}

DependencyWalk::Step DependencyWalk::advance(std::uint32_t& child) {
  Frame& frame = stack_.back();
  const auto end = static_cast<std::uint32_t>(ranges_.size());
  for (; frame.next < end; ++frame.next, frame.column = kUnstarted) {
    const CellRange& range = ranges_[frame.next];
    if (row_order_ && cyclic_.empty() && row_major_key(range.c1, range.r1) < root_key_) continue;
    std::optional<std::uint32_t> found;
    if (is_single(range)) {
      const std::size_t slot = ctx_.index().slot_of(range.c0, range.r0);
      if (slot != CellIndex::kNoSlot && ctx_.state(slot) != CellState::Done &&
          ctx_.is_formula(slot)) {
        found = static_cast<std::uint32_t>(slot);
      }
    } else {
      found = unfinished_in(range, frame.column);
    }
    if (!found) continue;
    if (closes_cycle(*found)) return Step::Cyclic;
    // Looked at again once the child is final, for the next unfinished cell of the reference.
    child = *found;
    return Step::Descend;
  }
  return Step::Ready;
}

std::optional<std::uint32_t> DependencyWalk::unfinished_in(const CellRange& range,
                                                           std::uint32_t& column) {
  if (!columns_indexed_) index_formula_columns();
  if (column == kUnstarted) {
    column = static_cast<std::uint32_t>(
        std::lower_bound(columns_.begin(), columns_.end(), range.c0) - columns_.begin());
  }
  for (; column < columns_.size() && columns_[column] <= range.c1; ++column) {
    const auto begin = rows_.begin() + column_starts_[column];
    const auto end = rows_.begin() + column_starts_[column + 1];
    const auto lo =
        static_cast<std::uint32_t>(std::lower_bound(begin, end, range.r0) - rows_.begin());
    const auto hi =
        static_cast<std::uint32_t>(std::upper_bound(begin, end, range.r1) - rows_.begin());
    const std::uint32_t i = first_unfinished(lo, hi);
    if (i < hi) return slots_[i];
  }
  return std::nullopt;
}

std::uint32_t DependencyWalk::first_unfinished(std::uint32_t i, std::uint32_t end) {
  std::uint32_t r = i;
  while (r < end) {
    if (skip_[r] > r) {
      r = skip_[r];
    } else if (ctx_.state(slots_[r]) == CellState::Done) {
      ++r;
    } else {
      break;
    }
  }
  // Every entry in [i, r) is final, and final cells stay final for the whole walk.
  for (std::uint32_t k = i; k < r;) {
    const std::uint32_t next = std::max(skip_[k], k + 1);
    skip_[k] = r;
    k = next;
  }
  return r;
}

void DependencyWalk::index_formula_columns() {
  columns_indexed_ = true;
  const CellIndex& index = ctx_.index();
  // Column-major keys of the formula cells that may be pending, with their slots: those not
  // final yet, as every literal is by the time a walk meets a range. Their states are read, not
  // their inputs, which lie scattered over the heap.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> cells;
  if (!pending_.empty()) {
    for (const std::uint32_t slot : pending_) {
      if (ctx_.state(slot) == CellState::Done) continue;
      const CellCoord cell = index.key(slot);
      cells.push_back({column_major_key(cell.col, cell.row), slot});
    }
    std::sort(cells.begin(), cells.end());
  } else {
    // Every slot: placed by counting, as slots come in row order and sheets can be large.
    std::vector<std::uint32_t> counts, formulas;
    for (std::size_t slot = 0; slot < index.size(); ++slot) {
      if (ctx_.state(slot) == CellState::Done) continue;
      formulas.push_back(static_cast<std::uint32_t>(slot));
      const std::uint32_t col = index.key(slot).col;
      if (col >= counts.size()) counts.resize(std::size_t{col} + 1, 0);
      ++counts[col];
    }
    std::uint32_t total = 0;
    for (std::uint32_t& count : counts) total += std::exchange(count, total);
    cells.resize(total);
    for (const std::uint32_t slot : formulas) {
      const CellCoord cell = index.key(slot);
      cells[counts[cell.col]++] = {column_major_key(cell.col, cell.row), slot};
    }
  }
  rows_.resize(cells.size());
  slots_.resize(cells.size());
  skip_.resize(cells.size());
  for (std::uint32_t at = 0; at < cells.size(); ++at) {
    const std::uint32_t col = column_major_key_col(cells[at].first);
    if (columns_.empty() || columns_.back() != col) {
      columns_.push_back(col);
      column_starts_.push_back(at);
    }
    rows_[at] = column_major_key_row(cells[at].first);
    slots_[at] = cells[at].second;
    skip_[at] = at;
  }
  column_starts_.push_back(static_cast<std::uint32_t>(cells.size()));
}

}  // namespace quillo
