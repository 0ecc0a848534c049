/*
 * Runs one random series of pushes, inserts and erases against both OneOrMany<int> and
 * SpillVector<int>, checking each step against std::vector<int>. The shared test body relies only
 * on begin, end, insert, erase, push_back, empty and iterator arithmetic, which both types
 * provide.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/crdt/one_or_many.h"

namespace zarn::crdt::detail {
namespace {

template <class Seq>
std::vector<int> contents(const Seq& seq) {
  // Copies through iterators, so any type with begin and end can be compared with a vector.
  return std::vector<int>(seq.begin(), seq.end());
}

template <class Seq>
class SmallSequence : public ::testing::Test {};
using SmallSequences = ::testing::Types<OneOrMany<int>, SpillVector<int>>;
TYPED_TEST_SUITE(SmallSequence, SmallSequences);

// Random pushes, inserts and erases, in place and after spilling to the heap, against a vector;
// copies taken along the way must not share storage with the original, and moves keep the
// elements.
TYPED_TEST(SmallSequence, BehavesLikeAVectorInPlaceAndOnTheHeap) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    TypeParam seq;
    std::vector<int> want;
    for (int step = 0; step < 400; ++step) {
      const int value = step;
      switch (rng() % 3) {
        case 0:
          seq.push_back(value);
          want.push_back(value);
          break;
        case 1: {
          // The position ranges over 0 to size inclusive, so inserting at the end is tested too.
          const std::size_t at = rng() % (want.size() + 1);
          EXPECT_EQ(*seq.insert(seq.begin() + at, value), value);
          want.insert(want.begin() + static_cast<std::ptrdiff_t>(at), value);
          break;
        }
        default:
          // Erase is skipped on an empty sequence, since there is no valid position to remove.
          if (want.empty()) break;
          const std::size_t at = rng() % want.size();
          seq.erase(seq.begin() + at);
          want.erase(want.begin() + static_cast<std::ptrdiff_t>(at));
      }
      ASSERT_EQ(contents(seq), want) << seed << " " << step;
      ASSERT_EQ(seq.empty(), want.empty());
      if (!want.empty()) {
        // Steps back from end() to check iterator arithmetic as well as forward iteration.
        ASSERT_EQ(*(seq.end() - 1), want.back());
      }
      if (step % 50 == 0) {
        const TypeParam copy = seq;
        // Changing the original after the copy would show up in the copy if they shared storage.
        seq.push_back(-1);
        EXPECT_EQ(contents(copy), want);
        seq.erase(seq.end() - 1);
        TypeParam moved = std::move(seq);
        EXPECT_EQ(contents(moved), want);
        seq = std::move(moved);
      }
    }
  }
}

}  // namespace
}  // namespace zarn::crdt::detail
