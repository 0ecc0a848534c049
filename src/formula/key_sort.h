#pragma once
// Sorting of 64-bit cell keys carrying a 32-bit payload: a radix sort for large sheets, whose
// keys use few of their bits, and a comparison sort for small ones.

#include <cstdint>
#include <vector>

namespace quillo {

struct KeyedSlot {
  std::uint64_t key;
  std::uint32_t payload;
};

// Ascending by key; the order among equal keys is not kept.
void sort_keyed_slots(std::vector<KeyedSlot>& items);

}  // namespace quillo
