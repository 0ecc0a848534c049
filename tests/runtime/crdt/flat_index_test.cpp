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
      hash_of[v] = (rng() % distinct) * 0x9e3779b9u + 0xfffffff0u;  // homes near the table's end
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

}  // namespace
}  // namespace zarn::crdt::detail
