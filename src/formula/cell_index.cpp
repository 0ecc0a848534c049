#include "formula/cell_index.h"

#include <numeric>

#include "formula/key_sort.h"
#include "model/cell_key.h"

namespace quillo {

CellIndex::CellIndex(std::span<const CellCoord> keys, std::vector<std::uint32_t>* order)
    : CellIndex(
          [&] {
            std::vector<KeyedSlot> items(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i) {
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

  if (!row_keys_.empty() &&
      row_major_key_row(row_keys_.back()) < row_table_limit(row_keys_.size())) {
    const std::size_t rows = std::size_t{row_major_key_row(row_keys_.back())} + 1;
    row_starts_.assign(rows + 1, 0);
    for (const std::uint64_t k : row_keys_) ++row_starts_[std::size_t{row_major_key_row(k)} + 1];
    std::partial_sum(row_starts_.begin(), row_starts_.end(), row_starts_.begin());
  }
}

CellIndex CellIndex::from_rows(std::vector<std::uint64_t> row_keys,
                               std::vector<std::uint32_t> row_starts) {
  CellIndex index;
  index.row_keys_ = std::move(row_keys);
  index.row_starts_ = std::move(row_starts);
  return index;
}

void CellIndex::build_columns() const {
  std::vector<KeyedSlot> items(row_keys_.size());
  for (std::size_t i = 0; i < row_keys_.size(); ++i) {
    const std::uint64_t k = row_keys_[i];
    items[i] = {column_major_key(row_major_key_col(k), row_major_key_row(k)),
                static_cast<std::uint32_t>(i)};
  }
  sort_keyed_slots(items);
  column_keys_.resize(items.size());
  column_slots_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    column_keys_[i] = items[i].key;
    column_slots_[i] = items[i].payload;
  }
  columns_built_ = true;
}

std::optional<std::size_t> CellIndex::find(std::uint32_t col, std::uint32_t row) const {
  const std::uint64_t key = row_major_key(col, row);
  auto first = row_keys_.begin();
  auto last = row_keys_.end();
  if (!row_starts_.empty()) {
    if (row + std::size_t{1} >= row_starts_.size()) return std::nullopt;
    first = row_keys_.begin() + row_starts_[row];
    last = row_keys_.begin() + row_starts_[row + 1];
  }
  const auto it = std::lower_bound(first, last, key);
  if (it == last || *it != key) return std::nullopt;
  return static_cast<std::size_t>(it - row_keys_.begin());
}

}  // namespace quillo
