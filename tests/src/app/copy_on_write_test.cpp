#include "app/copy_on_write.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quillo::testing {
namespace {

using Values = CopyOnWrite<std::vector<int>>;

TEST(CopyOnWrite, AWriteCopiesOnlyWhatAnotherHolderShares) {
  Values mine(std::vector<int>{1, 2, 3});
  const int* storage = mine->data();
  mine.edit()[0] = 10;  // held by no one else: written in place
  EXPECT_EQ(mine->data(), storage);

  const Values snapshot = mine;
  EXPECT_TRUE(snapshot.shares(mine));
  mine.edit()[1] = 20;
  EXPECT_FALSE(snapshot.shares(mine));
  EXPECT_EQ(*snapshot, (std::vector<int>{10, 2, 3}));
  EXPECT_EQ(*mine, (std::vector<int>{10, 20, 3}));
  EXPECT_EQ(mine, Values(std::vector<int>{10, 20, 3}));  // equal values compare equal

  // A moved-from or new holder is empty, and writing it leaves every other empty one empty.
  Values moved = std::move(mine);
  EXPECT_TRUE(mine->empty());
  mine.edit().push_back(7);
  EXPECT_TRUE(Values()->empty());
  EXPECT_EQ(*mine, std::vector<int>{7});
  EXPECT_EQ(*moved, (std::vector<int>{10, 20, 3}));
}

// A reader on another thread keeps a snapshot while the owner writes: it sees the value as it
// was when it took the snapshot, whole.
TEST(CopyOnWrite, AReaderOnAnotherThreadNeverSeesAWrite) {
  Values owner(std::vector<int>(4096, 0));
  for (int round = 1; round <= 50; ++round) {
    const Values snapshot = owner;
    std::atomic<bool> consistent{true};
    std::thread reader([snapshot, round, &consistent] {
      for (const int value : *snapshot) {
        if (value != round - 1) consistent = false;
      }
    });
    for (int& value : owner.edit()) value = round;
    reader.join();
    EXPECT_TRUE(consistent) << round;
  }
}

}  // namespace
}  // namespace quillo::testing
