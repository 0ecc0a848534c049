/*
 * Keeps the fitted width each cell asks for and, per column, how many cells ask for each width.
 * The widest request is then the last key of that column's ordered map, and it stays correct as
 * single cells change.
 */
#include "grid/column_fit_state.h"

#include <utility>

namespace quillo {

void ColumnFitState::reset() {
  requests_ = {};
  columns_.clear();
  changed_.clear();
  fitted_ = false;  // the character widths stay: they depend on the font alone
}

// An unchanged width returns early and leaves the counts alone. Otherwise the old width's count
// drops, losing its key at zero and the column once empty, and then the new width is counted.
// Example: cells at 40, 40 and 55 that move the 55 cell to 30 leave keys 30 and 40, so widest
// gives 40.
bool ColumnFitState::set_request(CellCoord cell, std::optional<double> width) {
  const auto old = requests_.find(cell);
  if (old != requests_.end()) {
    if (width && old->second == *width) return false;
    auto& counts = columns_[cell.col];
    const auto entry = counts.find(old->second);
    if (--entry->second == 0) counts.erase(entry);
    if (counts.empty()) columns_.erase(cell.col);
    if (width) {
      old->second = *width;
    } else {
      requests_.erase(old);
    }
  } else {
    if (!width) return false;
    requests_.emplace(cell, *width);
  }
  if (width) ++columns_[cell.col][*width];
  return true;
}

std::optional<double> ColumnFitState::widest(std::uint32_t col) const {
  const auto found = columns_.find(col);
  if (found == columns_.end() || found->second.empty()) return std::nullopt;
  return found->second.rbegin()->first;
}

std::vector<CellCoord> ColumnFitState::take_changed() {
  return std::exchange(changed_, {});
}

}  // namespace quillo
