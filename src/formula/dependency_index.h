#pragma once
// Which formulas read which cells: the references of every formula cell of a sheet and the
// reverse index from cells and ranges to the formulas that read them, kept up to date cell by
// cell so an edit finds its dependants without walking the sheet.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formula/cell_range.h"
#include "formula/expr.h"
#include "model/cell_key.h"
#include "model/cell_map.h"

namespace quillo {

struct FormulaPrecedents {
  std::vector<CellRange> ranges;  // single cells as one-cell ranges, each range once
  bool is_volatile = false;       // calls a volatile function (one that reads the clock)
};

// The cells and ranges the parsed formula of the cell `origin` reads, resolved for that cell.
// References are static: no function computes a reference, so the tree names every cell the
// value can depend on.
FormulaPrecedents formula_precedents(const Expr& tree, CellCoord origin);

class DependencyIndex {
 public:
  void add(CellCoord formula, FormulaPrecedents precedents);
  // Forgets the formula at `cell`, if any.
  void remove(CellCoord cell);

  // Calls visit(formula) once for each reference of a formula that covers `cell`.
  template <class Visit>
  void for_each_reader(CellCoord cell, Visit&& visit) const;

  const std::vector<CellRange>* precedents(CellCoord formula) const {
    const auto found = precedents_.find(formula);
    return found == precedents_.end() ? nullptr : &found->second;
  }
  const std::unordered_set<CellCoord, CellCoordHash>& volatile_cells() const { return volatile_; }
  // Ranges too wide to file, which every lookup walks.
  std::size_t wide_reader_count() const { return wide_readers_.size(); }

 private:
  struct RangeReader {
    CellRange range;
    CellCoord formula;
  };
  // Ranges up to this many columns and row blocks are filed under each (column, block) they
  // cover; wider ones are kept in one list that every lookup walks.
  static constexpr std::uint32_t kBlockRows = 256;
  static constexpr std::uint64_t kMaxFiledColumns = 16;
  static constexpr std::uint64_t kMaxFiledBlocks = 4;
  static std::uint64_t block_key(std::uint32_t col, std::uint32_t row) {
    return column_major_key(col, row / kBlockRows);
  }
  static bool filed(const CellRange& range) {
    return range.width() <= kMaxFiledColumns &&
           range.r1 / kBlockRows - range.r0 / kBlockRows + 1 <= kMaxFiledBlocks;
  }

  CellMap<std::vector<CellRange>> precedents_;
  CellMap<std::vector<CellCoord>> cell_readers_;
  std::unordered_map<std::uint64_t, std::vector<RangeReader>> block_readers_;
  std::vector<RangeReader> wide_readers_;
  std::unordered_set<CellCoord, CellCoordHash> volatile_;
};

template <class Visit>
void DependencyIndex::for_each_reader(CellCoord cell, Visit&& visit) const {
  if (const auto found = cell_readers_.find(cell); found != cell_readers_.end()) {
    for (const CellCoord formula : found->second) visit(formula);
  }
  if (const auto found = block_readers_.find(block_key(cell.col, cell.row));
      found != block_readers_.end()) {
    for (const RangeReader& reader : found->second) {
      if (reader.range.contains(cell.col, cell.row)) visit(reader.formula);
    }
  }
  for (const RangeReader& reader : wide_readers_) {
    if (reader.range.contains(cell.col, cell.row)) visit(reader.formula);
  }
}

}  // namespace quillo
