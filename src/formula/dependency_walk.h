#pragma once
// The order of one recalculation: a depth-first walk over the references of the pending formula
// cells that evaluates each cell once every formula cell it references is final. No evaluation
// then waits for another, so chains of any length never nest. References are static (no
// function computes one), so the cells a formula names are all it can read.
//
// A reference back to a cell the walk is still inside closes a cycle. The walk evaluates none of
// the cells on a cycle or reading one, and hands them back: what a cycle gives depends on where
// its evaluation enters it, which the recursive evaluation decides.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formula/cell_range.h"
#include "formula/eval_context.h"

namespace quillo {

class DependencyWalk {
 public:
  // Over `ctx`, none of whose cells is in progress. Only the slots `pending` are not final, or
  // any slot when that is empty. `row_order` says that the roots come in row order and every
  // slot before a root is final unless the walk found it on a cycle.
  DependencyWalk(EvalContext& ctx, std::span<const std::uint32_t> pending, bool row_order = false)
      : ctx_(ctx), pending_(pending), row_order_(row_order) {}
  DependencyWalk(const DependencyWalk&) = delete;
  DependencyWalk& operator=(const DependencyWalk&) = delete;

  // Evaluates the formula cell `root`, unless final, after every pending cell it reads,
  // transitively, unless they lie on a cycle or read one.
  void from(std::uint32_t root);

  // The formula cells left pending because they lie on a cycle or read one, in the order found.
  const std::vector<std::uint32_t>& cyclic() const { return cyclic_; }

 private:
  struct Frame {
    std::uint32_t slot;
    std::uint32_t first;   // its references: ranges_ from here to the next frame's
    std::uint32_t next;    // the reference not known to be final yet
    std::uint32_t column;  // where in formula_columns_ the walk of a range resumes
  };
  enum class Step : std::uint8_t { Ready, Descend, Cyclic };
  static constexpr std::uint32_t kUnstarted = UINT32_MAX;

  // `tree` is the slot's shared tree, or null.
  void push(std::uint32_t slot, const Expr* tree);
  // The next formula cell the top frame waits for, in `child`; or that it waits for none, or
  // that it reads a cycle.
  Step advance(std::uint32_t& child);
  // Whether the unfinished formula cell `slot` lies on a cycle or reads one; otherwise the walk
  // descends into it.
  bool closes_cycle(std::uint32_t slot) const;
  // The first formula cell of `range` that is not final, from column position `column` on.
  std::optional<std::uint32_t> unfinished_in(const CellRange& range, std::uint32_t& column);
  // The first entry from `i` (below `end`) of the column table whose cell is not final.
  std::uint32_t first_unfinished(std::uint32_t i, std::uint32_t end);
  void index_formula_columns();
  void append_references(std::uint32_t slot, const Expr* tree);

  EvalContext& ctx_;
  std::span<const std::uint32_t> pending_;
  // In row order, a reference that ends before the root (row-major) reads final cells only
  // while no cycle is found: most sheets refer upwards or leftwards, and skip the lookups.
  bool row_order_;
  std::uint64_t root_key_ = 0;
  std::vector<Frame> stack_;
  std::vector<CellRange> ranges_;  // the references of the frames, frame after frame
  std::vector<std::uint32_t> cyclic_;
  std::vector<std::uint8_t> on_cycle_;  // per slot, once a cycle is found

  // The formula cells by column, rows ascending, so a range's unfinished formulas are found
  // without walking its other cells; built when a range is first met. `skip_[i]` is an entry at
  // or past i with every entry between final: final cells are passed over once.
  bool columns_indexed_ = false;
  std::vector<std::uint32_t> columns_;        // the columns holding formulas, ascending
  std::vector<std::uint32_t> column_starts_;  // entries of columns_[k]: [starts[k], starts[k+1])
  std::vector<std::uint32_t> rows_, slots_, skip_;

  // The references of recently met trees, as nodes in the order evaluation reads them; whether
  // some name only cells before the formula's own, and whether some are neither that nor fixed
  // cells without any formula that may be pending.
  struct TreeReferences {
    const Expr* tree = nullptr;
    std::vector<const Expr*> nodes;
    bool upwards = false;
    bool other = false;
  };
  const TreeReferences& references_of(const Expr& tree);
  bool fixed_without_formulas(const Expr& node);
  // Whether a formula with these references can only read final cells now.
  bool reads_final_only(const TreeReferences& references) const;
  static constexpr std::size_t kRecentTrees = 64;
  std::vector<TreeReferences> recent_;
  std::vector<const Expr*> pending_nodes_;  // scratch
};

}  // namespace quillo
