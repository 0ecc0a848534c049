/*
 * Turns a remembered copy or cut into the cell writes of a paste. plan_paste first sizes the
 * result, tiling a copy across a target that is an exact multiple of its block, and refuses before
 * allocating anything when the count passes the per-action limit. It then lists the pasted cells,
 * with each tile's formulas shifted, and for a cut lists the source cells to clear.
 * pastes_onto_cut_source decides whether those clears join the writes in one action or go to
 * source_clears for the other sheet.
 */
#include "app/paste_plan.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

#include "actions/action_validation.h"
#include "app/cell_write_entry.h"
#include "formula/references.h"
#include "model/cell_address.h"

namespace quillo {

bool pastes_onto_cut_source(const RememberedCopy& copy, std::string_view active_sheet_id) {
  return copy.cut && copy.sheet_id == active_sheet_id;
}

std::expected<PastePlan, RefusalReason> plan_paste(const RememberedCopy& copy,
                                                   const CellBounds& target,
                                                   const SheetCellMap<std::string>* source_inputs,
                                                   std::string_view active_sheet_id) {
  // The column count comes from the first row only; rows may differ in length, which is why
  // block_cells below sums every row separately.
  const std::uint64_t rows = copy.block.size();
  const std::uint64_t cols = rows == 0 ? 0 : copy.block.front().size();
  if (rows == 0 || cols == 0) return PastePlan{};
  std::uint64_t tiles_across = 1, tiles_down = 1;
  if (!copy.cut) {
    const std::uint64_t width = std::uint64_t{target.last_col} - target.first_col + 1;
    const std::uint64_t height = std::uint64_t{target.last_row} - target.first_row + 1;
    // Example: a 2-column block on a 6-wide target gives 6 / 2 = 3 tiles across; on a 5-wide
    // target 5 % 2 is not zero, and a target no wider than the block also stays at one tile.
    if (width > cols && width % cols == 0) tiles_across = width / cols;
    if (height > rows && height % rows == 0) tiles_down = height / rows;
  }
  std::uint64_t block_cells = 0;
  for (const auto& row : copy.block) block_cells += row.size();
  const bool cut_here = pastes_onto_cut_source(copy, active_sheet_id);
  // A cut pasted on its own sheet also clears up to block_cells source cells in the same action,
  // so those count toward the limit too.
  const std::uint64_t total =
      tiles_across * tiles_down * block_cells + (cut_here ? block_cells : 0);
  // Counted before anything is listed: a whole-column target would list a million cells.
  if (total > kMaxCellsPerAction) return std::unexpected(RefusalReason::TooManyCells);

  std::vector<CellInputEntry> pasted;
  pasted.reserve(static_cast<std::size_t>(total));
  for (std::uint64_t ty = 0; ty < tiles_down; ++ty) {
    for (std::uint64_t tx = 0; tx < tiles_across; ++tx) {
      // dc and dr are signed offsets from the copied block's origin to this tile's top-left.
      // Example: origin column 5, target first column 2, second tile of a 3-column block: 2 - 5 +
      // 3 = 0.
      const std::int64_t dc =
          std::int64_t{target.first_col} - copy.origin_col + static_cast<std::int64_t>(tx * cols);
      const std::int64_t dr =
          std::int64_t{target.first_row} - copy.origin_row + static_cast<std::int64_t>(ty * rows);
      for (std::uint64_t i = 0; i < rows; ++i) {
        const auto& row = copy.block[static_cast<std::size_t>(i)];
        for (std::uint64_t j = 0; j < row.size(); ++j) {
          const CopiedCell& cell = row[static_cast<std::size_t>(j)];
          // A cut moves each input unchanged; only a copy has its references shifted.
          pasted.push_back({saturating_add(target.first_col, tx * cols + j),
                            saturating_add(target.first_row, ty * rows + i),
                            copy.cut ? cell.raw : shift_formula_references(cell.raw, dc, dr),
                            written_format(cell.format)});
        }
      }
    }
  }

  // Source cells the paste overwrites are not cleared as well: an action names a cell once.
  // Nor are cells edited since the cut: they hold later work, not what was moved.
  std::vector<CellInputEntry> cleared;
  if (copy.cut && source_inputs) {
    std::unordered_set<CellCoord, CellCoordHash> destinations;
    if (cut_here) {
      // Only a cut pasted on its own sheet can overlap its source; from another sheet the
      // destinations lie on a different sheet, so no source cell is skipped.
      for (const auto& entry : pasted) destinations.insert({entry.col, entry.row});
    }
    for (std::uint64_t i = 0; i < rows; ++i) {
      const auto& row = copy.block[static_cast<std::size_t>(i)];
      for (std::uint64_t j = 0; j < row.size(); ++j) {
        const CellCoord source{saturating_add(copy.origin_col, j),
                               saturating_add(copy.origin_row, i)};
        if (destinations.contains(source)) continue;
        const auto now = source_inputs->find(source);
        // A cell missing from the map counts as empty, so an empty cut cell that is still empty is
        // cleared too; any cell whose input differs from what was cut is left alone.
        const std::string_view held =
            now == source_inputs->end() ? std::string_view() : now->second;
        if (held != row[static_cast<std::size_t>(j)].raw) continue;
        cleared.push_back({source.col, source.row, std::string(), NumberFormat{}});
      }
    }
  }

  PastePlan plan;
  // The clears come ahead of the pasted writes in the one action; cells the paste writes were
  // already left out of the clears, so no cell is named twice.
  if (cut_here) {
    plan.writes = std::move(cleared);
    plan.writes.insert(plan.writes.end(), std::make_move_iterator(pasted.begin()),
                       std::make_move_iterator(pasted.end()));
  } else {
    plan.writes = std::move(pasted);
    plan.source_clears = std::move(cleared);
  }
  return plan;
}

}  // namespace quillo
