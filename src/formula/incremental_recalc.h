#pragma once
// Recalculation that persists between edits of one sheet: the cell index, the formulas'
// references and the parsed trees stay, and an edit recomputes only the formulas that depend on
// the written cells, giving exactly the values of a full recalculation.
//
// Values of a sheet without cycles do not depend on the order of evaluation, so recomputing the
// dependants alone is exact. When a cycle or the recalculation's text budget could make the
// order matter, the engine recalculates the whole sheet instead, and so it does when the
// dependants are a large part of the sheet, where finding them costs more than they save.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/dependency_index.h"
#include "formula/eval_context.h"
#include "formula/input_index.h"
#include "formula/recalc.h"
#include "formula/sheet_inputs.h"

namespace quillo {

class IncrementalRecalc {
 public:
  // Over `values`, a full recalculation of `inputs`, which the engine keeps up to date from then
  // on. `inputs` must stay where it is (its texts are read in place) and change only as update()
  // is told.
  IncrementalRecalc(const SheetInputs& inputs, SheetValues& values);
  // The same engine built without writing `values`, which must be a full recalculation of
  // `inputs` as they stand: it can be built on a worker while the sheet is read elsewhere.
  IncrementalRecalc(const SheetInputs& inputs, const SheetValues& values);
  IncrementalRecalc(const IncrementalRecalc&) = delete;
  IncrementalRecalc& operator=(const IncrementalRecalc&) = delete;

  // After the cells `written` of `inputs` were set or cleared: brings `values` up to date,
  // recomputing what depends on them. Answers the cells whose value may have changed, written
  // ones included, in no order and possibly repeated.
  std::vector<CellCoord> update(const SheetInputs& inputs, std::span<const CellCoord> written,
                                SheetValues& values);

  // Whether some formula reads the clock, so every update recomputes it.
  bool reads_clock() const { return !dependencies_.volatile_cells().empty(); }

  // Whether the last update recomputed the whole sheet.
  bool last_update_was_full() const { return last_full_; }
  // Parsed formula shapes kept for later updates; bounded however many shapes edits bring.
  std::size_t cached_tree_count() const { return trees_.size(); }

 private:
  using Trees = decltype(EvalContext::trees);

  // Answers the index of `inputs`, whose texts texts_ reads from then on.
  CellIndex index_everything(const SheetInputs& inputs);
  void finish_build(const CellIndex& index, const SheetValues& values);
  // What the formula `raw` (with its "=") of `cell` reads, from the tree its evaluation uses:
  // a shape met for the first time is parsed here and kept for the evaluation.
  FormulaPrecedents precedents_of(std::string_view raw, CellCoord cell);
  // The values as a full recalculation gives them, which also tells whether a cycle remains;
  // answers the cells whose value changed.
  std::vector<CellCoord> recalculate_everything(SheetValues& values);
  // No cycle and the text budget out of reach: any order of evaluation gives the same values.
  bool exact() const;
  // Drops the trees of shapes no formula has any more, once the cache has grown well past
  // what the sheet's formulas use.
  void prune_trees(const CellIndex& index);
  bool is_formula(std::uint32_t slot) const {
    return !texts_[slot].empty() && texts_[slot].front() == '=';
  }

  SlotTexts texts_;                      // the input of each slot, read in the sheet's inputs
  std::uint64_t input_relocations_ = 0;  // of the inputs when texts_ was built
  DependencyIndex dependencies_;
  Trees trees_;
  // The entry of the shape whose precedents were read last: rows of one shape skip the hash
  // lookup. Null whenever trees_ may have dropped it.
  const Trees::value_type* recent_tree_ = nullptr;
  std::string shape_key_;              // scratch
  std::vector<double> shape_numbers_;  // scratch
  std::size_t text_bytes_ = 0;         // held by formula results with text
  // No formula lies on a cycle, as the last full recalculation found.
  bool acyclic_ = false;
  std::size_t tree_limit_ = 0;
  // Scratch of the dependants' walk, one entry per slot: the cell's place among the affected
  // cells, or kUnmarked. Kept between updates and reset entry by entry.
  static constexpr std::uint32_t kUnmarked = UINT32_MAX;
  std::vector<std::uint32_t> place_;
  bool last_full_ = false;
};

}  // namespace quillo
