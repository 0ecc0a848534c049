/*
 * Builds a sorted index of cell positions by row-major key, with an optional table of where each
 * row starts and a column-major view built on demand. A slot is a position in the sorted key
 * array, and the optional order vector maps each slot back to its index in the input. slot_of uses
 * the row table, when there is one, to narrow its binary search to one row.
 */
#include "formula/cell_index.h"

#include <algorithm>
#include <numeric>

#include "formula/key_sort.h"
#include "model/cell_key.h"

namespace quillo {

CellIndex::CellIndex(std::span<const CellCoord> keys, std::vector<std::uint32_t>* order)
    : CellIndex(
          [&] {
            std::vector<KeyedSlot> items(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i) {
              // The payload keeps the input index so the sorted order can be written back through
              // order.
              items[i] = {row_major_key(keys[i].col, keys[i].row), static_cast<std::uint32_t>(i)};
            }
            return items;
          }(),
          order) {}

CellIndex::CellIndex(std::vector<KeyedSlot> items, std::vector<std::uint32_t>* order) {
  sort_keyed_slots(items);
  // Filled by appending: zero-filling first would touch each large buffer twice.
  row_keys_.reserve(items.size());
  for (const KeyedSlot& item : items) row_keys_.push_back(item.key);
  if (order) {
    order->clear();
    order->reserve(items.size());
    for (const KeyedSlot& item : items) order->push_back(item.payload);
  }

  // The keys sort by row, so the last key holds the highest row. The row table is built only when
  // that row is below row_table_limit for this count; otherwise lookups search all keys.
  if (!row_keys_.empty() &&
      row_major_key_row(row_keys_.back()) < row_table_limit(row_keys_.size())) {
    const std::size_t rows = std::size_t{row_major_key_row(row_keys_.back())} + 1;
    row_starts_.assign(rows + 1, 0);
    // Each count lands one place ahead, so after the prefix sum row_starts_[r] is the first slot
    // of row r: rows 0, 0, 2 give [0,2,0,1], then [0,2,2,3].
    for (const std::uint64_t k : row_keys_) ++row_starts_[std::size_t{row_major_key_row(k)} + 1];
    std::partial_sum(row_starts_.begin(), row_starts_.end(), row_starts_.begin());
  }
}

CellIndex CellIndex::from_rows(std::vector<std::uint64_t> row_keys,
                               std::vector<std::uint32_t> row_starts) {
  // The arrays are taken as given, so row_starts_ must be empty or match row_keys_.
  CellIndex index;
  index.row_keys_ = std::move(row_keys);
  index.row_starts_ = std::move(row_starts);
  return index;
}

// The row order visits each column's cells in ascending rows, so a counting pass over the
// columns places every cell without a sort.
void CellIndex::build_columns() const {
  std::uint32_t columns = 0;
  for (const std::uint64_t k : row_keys_) columns = std::max(columns, row_major_key_col(k) + 1);
  std::vector<std::uint32_t> starts(std::size_t{columns} + 1, 0);
  for (const std::uint64_t k : row_keys_) ++starts[std::size_t{row_major_key_col(k)} + 1];
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  column_keys_.resize(row_keys_.size());
  column_slots_.resize(row_keys_.size());
  for (std::size_t i = 0; i < row_keys_.size(); ++i) {
    const std::uint64_t k = row_keys_[i];
    const std::uint32_t col = row_major_key_col(k);
    // starts[col]++ hands out the next free place in that column; rows are visited in ascending
    // order, so each column comes out sorted.
    const std::uint32_t at = starts[col]++;
    column_keys_[at] = column_major_key(col, row_major_key_row(k));
    column_slots_[at] = static_cast<std::uint32_t>(i);
  }
  // The flag is set last, after both column arrays are filled.
  columns_built_ = true;
}

std::size_t CellIndex::slot_of(std::uint32_t col, std::uint32_t row) const {
  const std::uint64_t key = row_major_key(col, row);
  auto first = row_keys_.begin();
  auto last = row_keys_.end();
  if (!row_starts_.empty()) {
    // A row past the end of the table holds no cells.
    if (row + std::size_t{1} >= row_starts_.size()) return kNoSlot;
    first = row_keys_.begin() + row_starts_[row];
    last = row_keys_.begin() + row_starts_[row + 1];
  }
  const auto it = std::lower_bound(first, last, key);
  // A missing key gives kNoSlot.
  if (it == last || *it != key) return kNoSlot;
  return static_cast<std::size_t>(it - row_keys_.begin());
}

}  // namespace quillo
