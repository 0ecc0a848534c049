// The radix sort of cell keys against a comparison sort: keys whose differing bits sit in the
// low, middle or high words, straddle digit boundaries, or are all equal.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "formula/key_sort.h"

namespace quillo {
namespace {

TEST(KeySort, RadixSortOrdersLikeAComparisonSort) {
  struct Case {
    std::size_t count;
    std::uint64_t mask;  // the bits a key may differ in
    std::uint64_t base;
  };
  const Case cases[] = {
      {5000, 0x3FFF, 0},                   // rows of one column
      {20000, 0x3'0000'3FFF, 7ull << 40},  // a few columns, many rows
      {10000, 0xFFFF'FFFF'FFFF'FFFF, 0},   // any bits
      {8000, 0x8000'0000'0000'0001, 0},    // the lowest and the highest bit only
      {6000, 0x0000'0FFF'F000'0000, 0},    // a run across a word boundary
      {4096, 0, 42},                       // all equal
      {3000, 0xFFFF, 0},                   // small: a comparison sort
  };
  std::mt19937_64 random(25);
  for (const Case& c : cases) {
    std::vector<KeyedSlot> items;
    for (std::size_t i = 0; i < c.count; ++i) {
      items.push_back({c.base | (random() & c.mask), static_cast<std::uint32_t>(i)});
    }
    std::vector<std::uint64_t> expected;
    for (const KeyedSlot& item : items) expected.push_back(item.key);
    std::sort(expected.begin(), expected.end());
    std::vector<std::uint64_t> payload_keys(items.size());
    for (const KeyedSlot& item : items) payload_keys[item.payload] = item.key;

    sort_keyed_slots(items);
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      ASSERT_EQ(items[i].key, expected[i]) << "mask " << c.mask << " at " << i;
      ASSERT_EQ(payload_keys[items[i].payload], items[i].key);  // payloads travel with keys
    }
  }
}

}  // namespace
}  // namespace quillo
