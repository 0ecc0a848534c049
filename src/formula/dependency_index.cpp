/*
 * Collects the references of a parsed formula and keeps a reverse index from cells to the formulas
 * that read them. A single cell is filed under that cell; a range spanning few columns and row
 * blocks is filed under every (column, block) key it covers; any wider range goes into one list.
 * add replaces a formula's entry by removing it first. remove reads the stored precedents to find
 * the same buckets again, so what it erases matches what add filed.
 */
#include "formula/dependency_index.h"

#include <algorithm>
#include <utility>

#include "formula/arguments.h"
#include "formula/function_families.h"
#include "model/cell_key.h"

namespace quillo {

namespace {

bool same_range(const CellRange& a, const CellRange& b) {
  return a.c0 == b.c0 && a.r0 == b.r0 && a.c1 == b.c1 && a.r1 == b.r1;
}

bool is_single(const CellRange& range) {
  return range.c0 == range.c1 && range.r0 == range.r1;
}

// Moves the last element into the first match and drops the last, so the list's order is not kept
// and only one match is removed.
template <class T>
void erase_one(std::vector<T>& list, const auto& matches) {
  const auto found = std::find_if(list.begin(), list.end(), matches);
  if (found == list.end()) return;
  *found = std::move(list.back());
  list.pop_back();
}

}  // namespace

FormulaPrecedents formula_precedents(const Expr& tree, CellCoord origin) {
  FormulaPrecedents out;
  // Trees can be nested far deeper than the native stack allows: walked with a stack of our own.
  std::vector<const Expr*> pending{&tree};
  while (!pending.empty()) {
    const Expr& node = *pending.back();
    pending.pop_back();
    // A node that resolves to a range is recorded and not descended into. The duplicate check is a
    // linear search, which keeps each range once.
    if (const auto range = expr_cell_range(node, origin)) {
      const bool known = std::any_of(out.ranges.begin(), out.ranges.end(),
                                     [&](const CellRange& r) { return same_range(r, *range); });
      if (!known) out.ranges.push_back(*range);
    } else if (const auto* unary = node.as<UnaryExpr>()) {
      pending.push_back(unary->operand.get());
    } else if (const auto* binary = node.as<BinaryExpr>()) {
      // Pushing rhs before lhs, and arguments in reverse, pops them left to right, so ranges are
      // listed in the order they first appear.
      pending.push_back(binary->rhs.get());
      pending.push_back(binary->lhs.get());
    } else if (const auto* call = node.as<FunctionExpr>()) {
      // A call with no function attached is not marked volatile, but its arguments are still
      // walked.
      if (call->function != nullptr && call->function->is_volatile) out.is_volatile = true;
      for (auto arg = call->args.rbegin(); arg != call->args.rend(); ++arg) {
        pending.push_back(arg->get());
      }
    }
  }
  return out;
}

void DependencyIndex::add(CellCoord formula, FormulaPrecedents precedents) {
  // Removing first keeps a re-added formula from leaving stale entries under its old references.
  remove(formula);
  for (const CellRange& range : precedents.ranges) {
    if (is_single(range)) {
      cell_readers_[CellCoord{range.c0, range.r0}].push_back(formula);
    } else if (filed(range)) {
      for (std::uint64_t col = range.c0; col <= range.c1; ++col) {
        // Rows 250 to 600 cover blocks 0 to 2 with 256 rows a block, so a range of up to 16
        // columns is filed under three keys per column. A block can hold rows outside the range,
        // which is why lookups test contains.
        for (std::uint32_t block = range.r0 / kBlockRows; block <= range.r1 / kBlockRows; ++block) {
          block_readers_[column_major_key(static_cast<std::uint32_t>(col), block)].push_back(
              {range, formula});
        }
      }
    } else {
      wide_readers_.push_back({range, formula});
    }
  }
  if (precedents.is_volatile) volatile_.insert(formula);
  // A formula with no references is not recorded, which is harmless: it filed nothing, and
  // volatile_ is cleared in remove before the lookup.
  if (!precedents.ranges.empty()) precedents_.emplace(formula, std::move(precedents.ranges));
}

void DependencyIndex::remove(CellCoord cell) {
  volatile_.erase(cell);
  const auto found = precedents_.find(cell);
  if (found == precedents_.end()) return;
  for (const CellRange& range : found->second) {
    const auto is_this = [&](const RangeReader& r) {
      return r.formula == cell && same_range(r.range, range);
    };
    if (is_single(range)) {
      const auto readers = cell_readers_.find(CellCoord{range.c0, range.r0});
      // The bucket is looked up without checking that it exists: add filed this range under the
      // same key, and precedents_ records exactly what was filed.
      erase_one(readers->second, [&](CellCoord c) { return c == cell; });
      // Empty buckets are erased so the maps keep no keys without readers.
      if (readers->second.empty()) cell_readers_.erase(readers);
    } else if (filed(range)) {
      for (std::uint64_t col = range.c0; col <= range.c1; ++col) {
        for (std::uint32_t block = range.r0 / kBlockRows; block <= range.r1 / kBlockRows; ++block) {
          const auto readers =
              block_readers_.find(column_major_key(static_cast<std::uint32_t>(col), block));
          erase_one(readers->second, is_this);
          if (readers->second.empty()) block_readers_.erase(readers);
        }
      }
    } else {
      erase_one(wide_readers_, is_this);
    }
  }
  precedents_.erase(found);
}

}  // namespace quillo
