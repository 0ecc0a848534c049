#include "formula/key_sort.h"

#include <algorithm>
#include <array>
#include <bit>

namespace quillo {

namespace {
constexpr std::size_t kRadixMinimum = 4096;
// Small digits keep the counts in the first-level cache, where a pass over a few thousand keys
// would otherwise spend more time on its counts than on its keys.
constexpr int kDigitBits = 11;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
}  // namespace

void sort_keyed_slots(std::vector<KeyedSlot>& items) {
  const auto by_key = [](const KeyedSlot& a, const KeyedSlot& b) { return a.key < b.key; };
  if (std::is_sorted(items.begin(), items.end(), by_key)) return;
  if (items.size() < kRadixMinimum) {
    std::sort(items.begin(), items.end(), by_key);
    return;
  }
  // Bits on which every key agrees need no pass: each pass starts at the lowest differing bit
  // that no earlier pass covered.
  std::uint64_t differing = 0;
  for (const KeyedSlot& item : items) differing |= item.key ^ items.front().key;
  std::vector<KeyedSlot> scratch(items.size());
  std::array<std::uint32_t, kBuckets> counts;
  for (int shift = std::countr_zero(differing); shift < 64;) {
    counts.fill(0);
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
    shift += kDigitBits;
    if (shift >= 64) break;
    const std::uint64_t rest = differing >> shift;
    if (rest == 0) break;
    shift += std::countr_zero(rest);
  }
}

}  // namespace quillo
