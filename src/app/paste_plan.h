#pragma once
// Pasting a remembered copy, planned without the document: the cells the active sheet's action
// writes, the source cells a cut clears, or why the paste is refused.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_constructors.h"
#include "actions/refusal_reason.h"
#include "app/remembered_copy.h"
#include "doc/sheet_contents.h"
#include "grid/grid_types.h"

namespace quillo {

struct PastePlan {
  // The active sheet's one action; a cut pasted on its own sheet clears its source here first.
  std::vector<CellInputEntry> writes;
  // A cut from another sheet clears its source in that sheet's own action, after the paste.
  std::vector<CellInputEntry> source_clears;
};

// Whether a cut is pasted on the sheet it was taken from, so that it moves in one action.
bool pastes_onto_cut_source(const RememberedCopy& copy, std::string_view active_sheet_id);

// A copy fills the target with whole tiles of its block when the target is a multiple of it,
// shifting each tile's formulas by the tile's offset; otherwise, and always for a cut, the block
// lands once at the target's top-left cell. A cut clears the source cells that still hold what
// was cut (`source_inputs`: the inputs of the cut's sheet now, null for a copy or when that sheet
// is gone), except those the paste itself writes. An empty block plans no writes.
std::expected<PastePlan, RefusalReason> plan_paste(const RememberedCopy& copy,
                                                   const CellBounds& target,
                                                   const SheetCellMap<std::string>* source_inputs,
                                                   std::string_view active_sheet_id);

}  // namespace quillo
