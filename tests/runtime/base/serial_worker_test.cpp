#include "runtime/base/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace zarn::base {
namespace {

// Bodies run one after another on one thread, in the order given, and count as running
// worker bodies until each has returned, so that an exit waits for them.
TEST(SerialWorker, RunsBodiesInOrderOnOneThreadCountedUntilTheyEnd) {
  auto* worker = new SerialWorker("test-serial");  // lives as long as the process, as in use
  const std::size_t before = worker_bodies_running();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<int> order;
  std::vector<std::thread::id> threads(3);
  ASSERT_TRUE(worker->post([&, released] {
    threads[0] = std::this_thread::get_id();
    released.wait();
    order.push_back(0);
  }));
  for (int i = 1; i < 3; ++i) {
    // A body owning a move-only value, as a save job does.
    ASSERT_TRUE(worker->post([&, i, owned = std::make_unique<int>(i)] {
      threads[i] = std::this_thread::get_id();
      order.push_back(*owned);
    }));
  }
  EXPECT_EQ(worker_bodies_running(), before + 3);
  release.set_value();
  ASSERT_EQ(before, 0u);
  ASSERT_TRUE(wait_for_worker_bodies(std::chrono::seconds(10)));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(threads[0], threads[1]);
  EXPECT_EQ(threads[1], threads[2]);
  EXPECT_NE(threads[0], std::this_thread::get_id());
}

// The end of the process joins every worker: a kept worker first runs what is queued, a worker
// of its own finishes its body, and none is left behind for exit handlers to meet.
TEST(SerialWorker, JoiningWorkersRunsWhatIsQueuedAndEndsEveryThread) {
  auto* worker = new SerialWorker("test-joined");
  std::atomic<int> ran = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(worker->post([&ran] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++ran;
    }));
  }
  ASSERT_TRUE(start_worker_thread("test-own", [&ran] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ++ran;
  }));
  join_worker_threads();
  EXPECT_EQ(ran.load(), 4);
  EXPECT_EQ(worker_bodies_running(), 0u);
  // A body given afterwards still runs, on a new thread.
  ASSERT_TRUE(worker->post([&ran] { ++ran; }));
  join_worker_threads();
  EXPECT_EQ(ran.load(), 5);
}

}  // namespace
}  // namespace zarn::base
