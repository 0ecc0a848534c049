#include "formula/input_index.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>

namespace quillo {

namespace {

// Any order of keys: sorted with their positions, then the texts follow them.
CellIndex index_by_sorting(const SheetInputs& inputs, std::vector<std::string_view>& texts) {
  std::vector<KeyedSlot> items;
  std::vector<std::string_view> raw;
  items.reserve(inputs.size());
  raw.reserve(inputs.size());
  for (const auto& [cell, text] : inputs) {
    items.push_back(
        {CellIndex::row_key(cell.col, cell.row), static_cast<std::uint32_t>(raw.size())});
    raw.emplace_back(text);
  }
  std::vector<std::uint32_t> order;
  CellIndex index(std::move(items), &order);
  texts.clear();
  texts.reserve(index.size());
  for (const std::uint32_t position : order) texts.push_back(raw[position]);
  return index;
}

using RowScratch = std::vector<std::pair<std::uint64_t, std::string_view>>;

// Puts the cells of one row, keys[first, last) with their texts, in column order: short rows
// in place, long ones through `scratch`, which is reused from row to row.
void sort_row(std::vector<std::uint64_t>& keys, std::vector<std::string_view>& texts,
              std::size_t first, std::size_t last, RowScratch& scratch) {
  constexpr std::size_t kInsertionMaximum = 32;
  if (last - first <= kInsertionMaximum) {
    for (std::size_t i = first + 1; i < last; ++i) {
      const std::uint64_t key = keys[i];
      const std::string_view text = texts[i];
      std::size_t j = i;
      for (; j > first && keys[j - 1] > key; --j) {
        keys[j] = keys[j - 1];
        texts[j] = texts[j - 1];
      }
      keys[j] = key;
      texts[j] = text;
    }
    return;
  }
  if (std::is_sorted(keys.begin() + static_cast<std::ptrdiff_t>(first),
                     keys.begin() + static_cast<std::ptrdiff_t>(last))) {
    return;
  }
  scratch.clear();
  for (std::size_t i = first; i < last; ++i) scratch.emplace_back(keys[i], texts[i]);
  std::sort(scratch.begin(), scratch.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = first; i < last; ++i) std::tie(keys[i], texts[i]) = scratch[i - first];
}

}  // namespace

// Counts the cells of each row, then places each cell after those of the rows above it: no
// sort of the whole sheet, which would need a copy of every key and position besides. The map's
// nodes are chained in no useful order, so it is walked once, keeping where each entry lies;
// the placing pass then reads them independently of each other. Cells of one row are ordered
// by column afterwards.
CellIndex index_inputs(const SheetInputs& inputs, std::vector<std::string_view>& texts) {
  std::vector<const SheetInputs::value_type*> entries;
  entries.reserve(inputs.size());
  std::vector<std::uint32_t> starts;  // cells per row, at the entry after the row's own
  for (const auto& entry : inputs) {
    const std::uint32_t row = entry.first.row;
    if (row >= CellIndex::kMaxRowTable) return index_by_sorting(inputs, texts);
    if (row + std::size_t{2} > starts.size()) {
      // Doubling, so rows met in ascending order cost no more than one table.
      starts.resize(
          std::min<std::size_t>(std::max<std::size_t>(row + std::size_t{2}, starts.size() * 2),
                                CellIndex::kMaxRowTable + 1));
    }
    ++starts[row + std::size_t{1}];
    entries.push_back(&entry);
  }
  if (starts.empty()) {
    texts.clear();
    return CellIndex::from_rows({}, {});
  }
  // Trim the table to the last row that holds a cell.
  std::size_t rows = starts.size() - 1;
  while (starts[rows] == 0) --rows;
  starts.resize(rows + 1);
  std::partial_sum(starts.begin(), starts.end(), starts.begin());

  // Each row's start serves as its cursor and ends as the next row's start.
  constexpr std::size_t kAhead = 8;
  std::vector<std::uint64_t> keys(entries.size());
  texts.assign(entries.size(), {});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i + kAhead < entries.size()) __builtin_prefetch(entries[i + kAhead]);
    const auto& [cell, text] = *entries[i];
    const std::uint32_t slot = starts[cell.row]++;
    keys[slot] = CellIndex::row_key(cell.col, cell.row);
    texts[slot] = text;
  }
  entries = {};
  std::move_backward(starts.begin(), starts.end() - 1, starts.end());
  starts[0] = 0;
  RowScratch scratch;
  for (std::size_t row = 0; row < rows; ++row) {
    if (starts[row + 1] - starts[row] > 1) {
      sort_row(keys, texts, starts[row], starts[row + 1], scratch);
    }
  }
  return CellIndex::from_rows(std::move(keys), std::move(starts));
}

}  // namespace quillo
