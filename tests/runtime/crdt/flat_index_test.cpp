#include <gtest/gtest.h>

#include <random>
#include <set>

#include "runtime/crdt/flat_index.h"

namespace zarn::crdt::detail {
namespace {

// Few distinct hashes force long probe chains that wrap around, which erasing must keep intact.
TEST(FlatIndex, FindsEverythingLeftAfterErasingFromCollidingChains) {
  for (std::uint32_t distinct : {1u, 3u, 1000u}) {
    std::mt19937 rng(distinct);
    FlatIndex index;
    std::vector<std::uint32_t> hash_of(3000);
    std::set<std::uint32_t> present;
    for (std::uint32_t v = 0; v < hash_of.size(); ++v) {
      hash_of[v] = (rng() % distinct) * 0x9e3779b9u + 0xfffffff0u;  // one home at the very end
      index.insert(hash_of[v], v);
      present.insert(v);
    }
    for (int round = 0; round < 2000; ++round) {
      const auto v = static_cast<std::uint32_t>(rng() % hash_of.size());
      if (present.erase(v) != 0) index.erase(hash_of[v], v);
    }
    ASSERT_EQ(index.size(), present.size());
    for (std::uint32_t v = 0; v < hash_of.size(); ++v) {
      const auto found = index.find(hash_of[v], [&](std::uint32_t x) { return x == v; });
      ASSERT_EQ(found.has_value(), present.contains(v)) << distinct << " " << v;
    }
  }
}

// A table reserved for a count that is no power of two holds exactly that many, each found, and
// the values past it still go in.
TEST(FlatIndex, AReservedTableOfAnySizeHoldsWhatItWasSizedFor) {
  for (std::uint32_t count : {1u, 12u, 13u, 1000u, 100003u}) {
    FlatIndex index;
    index.reserve(count);
    const auto hash = [](std::uint32_t v) { return mix_hash(v % 97); };  // many collisions
    for (std::uint32_t v = 0; v < count + 50; ++v) index.insert(hash(v), v);
    ASSERT_EQ(index.size(), count + 50);
    for (std::uint32_t v = 0; v < count + 50; v += 7) {
      const auto found = index.find(hash(v), [&](std::uint32_t x) { return x == v; });
      ASSERT_EQ(found, v) << count;
    }
    for (std::uint32_t v = 0; v < count + 50; v += 2) index.erase(hash(v), v);
    for (std::uint32_t v = 0; v < count + 50; ++v) {
      const auto found = index.find(hash(v), [&](std::uint32_t x) { return x == v; });
      ASSERT_EQ(found.has_value(), v % 2 == 1) << count << " " << v;
    }
  }
}

}  // namespace
}  // namespace zarn::crdt::detail
