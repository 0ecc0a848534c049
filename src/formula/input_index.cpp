#include "formula/input_index.h"
#include "model/cell_key.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace quillo {

// Fills a SlotTexts: by index_inputs only, which knows where each slot's entry lies.
class SlotTextsBuilder {
 public:
  static void in_order(SlotTexts& texts, const SheetInputs& inputs) {
    texts.entries_ = inputs.begin();
    texts.size_ = inputs.size();
    texts.positions_ = {};
  }
  static void by_position(SlotTexts& texts, const SheetInputs& inputs,
                          std::vector<std::uint32_t> positions) {
    texts.entries_ = inputs.begin();
    texts.size_ = inputs.size();
    texts.positions_ = std::move(positions);
  }
};

namespace {

// Any order of keys: sorted with their positions.
CellIndex index_by_sorting(const SheetInputs& inputs, SlotTexts& texts) {
  std::vector<KeyedSlot> items;
  items.reserve(inputs.size());
  for (const auto& [cell, text] : inputs) {
    items.push_back({row_major_key(cell.col, cell.row), static_cast<std::uint32_t>(items.size())});
  }
  std::vector<std::uint32_t> order;
  CellIndex index(std::move(items), &order);
  SlotTextsBuilder::by_position(texts, inputs, std::move(order));
  return index;
}

// Puts the cells of one row, keys[first, last) with their entries' positions, in column order:
// short rows in place, long ones through std::sort of pairs.
void sort_row(std::vector<std::uint64_t>& keys, std::vector<std::uint32_t>& positions,
              std::size_t first, std::size_t last) {
  constexpr std::size_t kInsertionMaximum = 32;
  if (last - first <= kInsertionMaximum) {
    for (std::size_t i = first + 1; i < last; ++i) {
      const std::uint64_t key = keys[i];
      const std::uint32_t position = positions[i];
      std::size_t j = i;
      for (; j > first && keys[j - 1] > key; --j) {
        keys[j] = keys[j - 1];
        positions[j] = positions[j - 1];
      }
      keys[j] = key;
      positions[j] = position;
    }
    return;
  }
  std::vector<KeyedSlot> items;
  items.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) items.push_back({keys[i], positions[i]});
  std::sort(items.begin(), items.end(),
            [](const KeyedSlot& a, const KeyedSlot& b) { return a.key < b.key; });
  for (std::size_t i = first; i < last; ++i) {
    keys[i] = items[i - first].key;
    positions[i] = items[i - first].payload;
  }
}

}  // namespace

// Inputs usually arrive in row order (documents are read so, generated sheets are written
// so): then one sequential walk of the entries gives the keys as they are and the texts need
// no table at all, with the row starts counted on the way. Otherwise each cell is placed after
// those of the rows above it (no sort of the whole sheet, which would need a copy of every key
// and position besides), and the cells of one row are ordered by column afterwards.
CellIndex index_inputs(const SheetInputs& inputs, SlotTexts& texts) {
  std::vector<std::uint64_t> keys;
  keys.reserve(inputs.size());
  std::vector<std::uint32_t> starts;  // cells per row, at the entry after the row's own
  bool in_order = true;
  const std::uint64_t row_limit = CellIndex::row_table_limit(inputs.size());
  // The entries are read far ahead: the walk is bound by memory, not by its work.
  constexpr std::size_t kAhead = 32;
  const SheetInputs::value_type* const end = inputs.end();
  for (const auto& entry : inputs) {
    if (static_cast<std::size_t>(end - &entry) > kAhead) __builtin_prefetch(&entry + kAhead);
    const std::uint32_t row = entry.first.row;
    if (row >= row_limit) return index_by_sorting(inputs, texts);
    if (row + std::size_t{2} > starts.size()) {
      // Doubling, so rows met in ascending order cost no more than one table.
      starts.resize(std::min<std::size_t>(
          std::max<std::size_t>(row + std::size_t{2}, starts.size() * 2), row_limit + 1));
    }
    ++starts[row + std::size_t{1}];
    const std::uint64_t key = row_major_key(entry.first.col, row);
    in_order = in_order && (keys.empty() || keys.back() < key);
    keys.push_back(key);
  }
  if (starts.empty()) {
    SlotTextsBuilder::in_order(texts, inputs);
    return CellIndex::from_rows({}, {});
  }
  // Trim the table to the last row that holds a cell.
  std::size_t rows = starts.size() - 1;
  while (starts[rows] == 0) --rows;
  starts.resize(rows + 1);
  starts.shrink_to_fit();
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  if (in_order) {
    SlotTextsBuilder::in_order(texts, inputs);
    return CellIndex::from_rows(std::move(keys), std::move(starts));
  }

  // Each row's start serves as its cursor and ends as the next row's start. The keys in entry
  // order are read in step with their placing, so they are placed into a second array.
  std::vector<std::uint64_t> placed(keys.size());
  std::vector<std::uint32_t> positions(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::uint32_t slot = starts[row_major_key_row(keys[i])]++;
    placed[slot] = keys[i];
    positions[slot] = static_cast<std::uint32_t>(i);
  }
  keys = {};
  std::move_backward(starts.begin(), starts.end() - 1, starts.end());
  starts[0] = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    if (starts[row + 1] - starts[row] > 1)
      sort_row(placed, positions, starts[row], starts[row + 1]);
  }
  SlotTextsBuilder::by_position(texts, inputs, std::move(positions));
  return CellIndex::from_rows(std::move(placed), std::move(starts));
}

}  // namespace quillo
