#pragma once
// The coordinates of a sheet's stored cells, ordered by rows and by columns, so that lookups and
// range walks touch stored cells only, however large the range.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formula/cell_range.h"
#include "formula/key_sort.h"
#include "formula/sheet_inputs.h"
#include "model/cell_key.h"

namespace quillo {

class CellIndex {
 public:
  CellIndex() = default;
  // The keys in any order, each at most once. Slot i of the index is the i-th key in row order;
  // `order`, when given, receives for each slot the position of its key in `keys`.
  explicit CellIndex(std::span<const CellCoord> keys, std::vector<std::uint32_t>* order = nullptr);
  // The same from row keys (`row_major_key`) already paired with their positions as payloads.
  explicit CellIndex(std::vector<KeyedSlot> items, std::vector<std::uint32_t>* order = nullptr);
  // From row keys already ascending and the first slot of each row (one more entry than rows,
  // the last one the key count), as built by a caller that placed the cells row by row.
  static CellIndex from_rows(std::vector<std::uint64_t> row_keys,
                             std::vector<std::uint32_t> row_starts);

  // Rows below this bound get a direct table of row starts; beyond it lookups search. The
  // table costs four bytes a row, so it may also reach as many rows as twice the cells: a sheet
  // with more rows than the grid, as a benchmark may build, keeps its direct lookups.
  static constexpr std::uint64_t kMaxRowTable = std::uint64_t{1} << 21;
  static std::uint64_t row_table_limit(std::size_t cells) {
    return std::max<std::uint64_t>(kMaxRowTable, 2 * std::uint64_t{cells});
  }

  std::size_t size() const { return row_keys_.size(); }
  CellCoord key(std::size_t slot) const {
    const std::uint64_t k = row_keys_[slot];
    return {row_major_key_col(k), row_major_key_row(k)};
  }
  // The slot of the cell, or kNoSlot: a plain number, which the hot reads of cells test without
  // the store-buffer stall of building and reading back an optional.
  static constexpr std::size_t kNoSlot = SIZE_MAX;
  std::size_t slot_of(std::uint32_t col, std::uint32_t row) const;
  // The slot of the cell in column `col` of the row of `slot`, which lies at most `within`
  // stored cells after `slot` when stored at all; or kNoSlot.
  std::size_t slot_in_row_after(std::size_t slot, std::uint32_t col, std::uint32_t within) const {
    const std::uint64_t key = row_major_key(col, row_major_key_row(row_keys_[slot]));
    const auto first = row_keys_.begin() + static_cast<std::ptrdiff_t>(slot);
    const auto last = row_keys_.begin() +
                      static_cast<std::ptrdiff_t>(std::min(row_keys_.size(), slot + within + 1));
    const auto it = std::lower_bound(first, last, key);
    return it != last && *it == key ? static_cast<std::size_t>(it - row_keys_.begin()) : kNoSlot;
  }
  std::optional<std::size_t> find(std::uint32_t col, std::uint32_t row) const {
    const std::size_t slot = slot_of(col, row);
    if (slot == kNoSlot) return std::nullopt;
    return slot;
  }

  // Calls visit(slot, position) for every stored cell inside `range`, in row-major order; the
  // position is the cell's index in the row-by-row expansion of the range. Stops when visit
  // returns false. Starts at position `from`. The first walk of one column builds the column
  // order, so walks belong to the one thread of a recalculation; find() and key() never write.
  // `ahead(slot)` is told of a cell some steps before it is visited (or of a cell past the
  // range), so that the caller may fetch what it will read there.
  template <class Visit, class Ahead = void (*)(std::size_t)>
  void for_each_in(
      const CellRange& range, Visit&& visit, std::uint64_t from = 0,
      Ahead ahead = [](std::size_t) {}) const;

  // The rows of the first and last stored cells; nothing is stored when size() is 0.
  std::uint32_t first_row() const { return row_major_key_row(row_keys_.front()); }
  std::uint32_t last_row() const { return row_major_key_row(row_keys_.back()); }

 private:
  std::size_t row_lower_bound(std::size_t from, std::uint64_t key) const {
    return static_cast<std::size_t>(
        std::lower_bound(row_keys_.begin() + static_cast<std::ptrdiff_t>(from), row_keys_.end(),
                         key) -
        row_keys_.begin());
  }

  std::vector<std::uint64_t> row_keys_;  // row_major_key, ascending
  // Built on first use: many sheets never walk a single column.
  void build_columns() const;

  mutable bool columns_built_ = false;
  mutable std::vector<std::uint64_t> column_keys_;   // column_major_key, ascending
  mutable std::vector<std::uint32_t> column_slots_;  // slot of each entry of column_keys_
  std::vector<std::uint32_t> row_starts_;  // first slot of each row, when rows are few enough
};

template <class Visit, class Ahead>
void CellIndex::for_each_in(const CellRange& range, Visit&& visit, std::uint64_t from,
                            Ahead ahead) const {
  constexpr std::size_t kAhead = 16;
  const std::uint64_t width = range.width();
  if (from >= range.cell_count()) return;
  if (range.c0 == range.c1) {
    // One column: the column order is the row-major order of the range.
    if (!columns_built_) build_columns();
    const std::uint64_t first =
        column_major_key(range.c0, range.r0 + static_cast<std::uint32_t>(from));
    const std::uint64_t last = column_major_key(range.c0, range.r1);
    auto it = std::lower_bound(column_keys_.begin(), column_keys_.end(), first);
    for (; it != column_keys_.end() && *it <= last; ++it) {
      const std::uint32_t row = column_major_key_row(*it);
      const auto at = static_cast<std::size_t>(it - column_keys_.begin());
      if (at + kAhead < column_slots_.size()) ahead(column_slots_[at + kAhead]);
      const std::size_t slot = column_slots_[at];
      if (!visit(slot, std::uint64_t{row - range.r0})) return;
    }
    return;
  }
  std::size_t i =
      row_lower_bound(0, row_major_key(range.c0 + static_cast<std::uint32_t>(from % width),
                                       range.r0 + static_cast<std::uint32_t>(from / width)));
  while (i < row_keys_.size()) {
    const std::uint64_t k = row_keys_[i];
    const std::uint32_t row = row_major_key_row(k);
    const std::uint32_t col = row_major_key_col(k);
    if (row > range.r1) return;
    if (col < range.c0) {
      i = row_lower_bound(i, row_major_key(range.c0, row));
    } else if (col > range.c1) {
      if (row == range.r1) return;
      i = row_lower_bound(i, row_major_key(range.c0, row + 1));
    } else {
      const std::uint64_t position = std::uint64_t{row - range.r0} * width + (col - range.c0);
      if (i + kAhead < row_keys_.size()) ahead(i + kAhead);
      if (!visit(i, position)) return;
      ++i;
    }
  }
}

}  // namespace quillo
