#pragma once
// What the last column fit measured: the fitted width each cell asks for and, per column, how
// many cells ask for each width. An edit then re-measures only the cells it changed and refits
// only their columns, and a column's width stays what a fit of every cell would give.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/cell_map.h"

namespace quillo {

class ColumnFitState {
 public:
  // Forgets every measurement and every noted change: the next fit measures every cell.
  void reset();
  bool fitted() const { return fitted_; }
  void mark_fitted() { fitted_ = true; }

  // The width `cell` asks for, or none when it shows nothing (or sits in a column the fit
  // skips). Answers whether its column's widest request may have changed.
  bool set_request(CellCoord cell, std::optional<double> width);
  // The widest request of a column; none when no cell of it asks for a width.
  std::optional<double> widest(std::uint32_t col) const;

  // Widths of the printable ASCII characters at the font size the last full fit used, for
  // bounding the widths of short texts without shaping them; empty before the first fit.
  const std::vector<double>& ascii_advances() const { return ascii_advances_; }
  float ascii_advances_size() const { return ascii_advances_size_; }
  const std::string& ascii_advances_family() const { return ascii_advances_family_; }
  void set_ascii_advances(std::vector<double> advances, float size, std::string family) {
    ascii_advances_ = std::move(advances);
    ascii_advances_size_ = size;
    ascii_advances_family_ = std::move(family);
  }

  // Cells whose text may have changed since the last fit; a full fit forgets them.
  void note_changed(CellCoord cell) { changed_.push_back(cell); }
  std::size_t changed_count() const { return changed_.size(); }
  std::vector<CellCoord> take_changed();

 private:
  CellMap<double> requests_;
  // Per column: width -> how many cells ask for it; the last key is the widest.
  std::unordered_map<std::uint32_t, std::map<double, std::uint32_t>> columns_;
  std::vector<CellCoord> changed_;
  std::vector<double> ascii_advances_;
  float ascii_advances_size_ = 0.0f;
  std::string ascii_advances_family_;
  bool fitted_ = false;
};

}  // namespace quillo
