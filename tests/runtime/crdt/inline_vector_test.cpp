#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/crdt/inline_vector.h"

namespace zarn::crdt::detail {
namespace {

std::vector<std::string> contents(const InlineVector<std::string>& v) {
  return std::vector<std::string>(v.begin(), v.end());
}

// Random pushes, pops and reserves against a vector, in place and on the heap, with elements
// that own memory (so the sanitizers see a lost or doubly destroyed one); copies and moves taken
// along the way keep their own elements.
TEST(InlineVector, BehavesLikeAVectorInPlaceAndOnTheHeap) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    InlineVector<std::string> v;
    std::vector<std::string> want;
    for (int step = 0; step < 600; ++step) {
      switch (rng() % 4) {
        case 0:
        case 1: {
          std::string s(rng() % 40, static_cast<char>('a' + step % 26));
          v.push_back(s);
          want.push_back(s);
          break;
        }
        case 2:
          if (!want.empty()) {
            v.pop_back();
            want.pop_back();
          }
          break;
        default:
          v.reserve(want.size() + rng() % 3);
      }
      ASSERT_EQ(contents(v), want) << seed << " " << step;
      if (step % 37 == 0) {
        InlineVector<std::string> copy = v;
        v.push_back("extra");
        EXPECT_EQ(contents(copy), want);
        v.pop_back();
        InlineVector<std::string> moved = std::move(v);
        EXPECT_EQ(contents(moved), want);
        EXPECT_TRUE(v.empty());
        v = std::move(moved);
        copy = v;
        EXPECT_EQ(contents(copy), want);
      }
    }
  }
}

}  // namespace
}  // namespace zarn::crdt::detail
