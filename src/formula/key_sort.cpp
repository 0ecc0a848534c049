#include "formula/key_sort.h"

#include <algorithm>

namespace quillo {

namespace {
constexpr std::size_t kRadixMinimum = 4096;
constexpr int kDigitBits = 16;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
}  // namespace

void sort_keyed_slots(std::vector<KeyedSlot>& items) {
  const auto by_key = [](const KeyedSlot& a, const KeyedSlot& b) { return a.key < b.key; };
  if (std::is_sorted(items.begin(), items.end(), by_key)) return;
  if (items.size() < kRadixMinimum) {
    std::sort(items.begin(), items.end(), by_key);
    return;
  }
  // Digits on which every key agrees need no pass.
  std::uint64_t differing = 0;
  for (const KeyedSlot& item : items) differing |= item.key ^ items.front().key;
  std::vector<KeyedSlot> scratch(items.size());
  std::vector<std::uint32_t> counts(kBuckets);
  for (int shift = 0; shift < 64; shift += kDigitBits) {
    if (((differing >> shift) & (kBuckets - 1)) == 0) continue;
    std::fill(counts.begin(), counts.end(), 0);
    for (const KeyedSlot& item : items) ++counts[(item.key >> shift) & (kBuckets - 1)];
    std::uint32_t total = 0;
    for (std::uint32_t& count : counts) {
      const std::uint32_t here = count;
      count = total;
      total += here;
    }
    for (const KeyedSlot& item : items)
      scratch[counts[(item.key >> shift) & (kBuckets - 1)]++] = item;
    items.swap(scratch);
  }
}

}  // namespace quillo
