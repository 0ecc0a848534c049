#include "runtime/base/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zarn::base {
namespace {

// How many of this process's threads carry `name`.
int threads_named(const std::string& name) {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    n += std::getline(comm, line) && line == name;
  }
  return n;
}

// Bodies run one after another on one thread, in the order given, and count as running
// worker bodies until each has returned, so that an exit waits for them.
TEST(SerialWorker, RunsBodiesInOrderOnOneThreadCountedUntilTheyEnd) {
  SerialWorker worker("test-serial");
  const std::size_t before = worker_bodies_running();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<int> order;
  std::vector<std::thread::id> threads(3);
  ASSERT_TRUE(worker.post([&, released] {
    threads[0] = std::this_thread::get_id();
    released.wait();
    order.push_back(0);
  }));
  for (int i = 1; i < 3; ++i) {
    // A body owning a move-only value, as a save job does.
    ASSERT_TRUE(worker.post([&, i, owned = std::make_unique<int>(i)] {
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

// A worker belongs to the part that uses it: whatever state it is in, destroying it runs what
// was given to it, ends its thread, and leaves nothing that the end of the process would touch.
TEST(SerialWorker, DestroyingOneRunsWhatIsQueuedAndJoinsItsThread) {
  struct Case {
    const char* name;
    int bodies;  // that have run once the worker is gone
    std::function<void(SerialWorker&, std::atomic<int>&)> before_destruction;
  };
  const Case cases[] = {
      {"never given a body", 0, [](SerialWorker&, std::atomic<int>&) {}},
      {"idle once its bodies ran", 2,
       [](SerialWorker& w, std::atomic<int>& ran) {
         for (int i = 0; i < 2; ++i) ASSERT_TRUE(w.post([&ran] { ++ran; }));
         ASSERT_TRUE(wait_for_worker_bodies(std::chrono::seconds(10)));
       }},
      {"with bodies queued behind a running one", 3,
       [](SerialWorker& w, std::atomic<int>& ran) {
         auto release = std::make_shared<std::promise<void>>();
         ASSERT_TRUE(w.post([&ran, released = release->get_future().share()] {
           released.wait();
           ++ran;
         }));
         for (int i = 0; i < 2; ++i) ASSERT_TRUE(w.post([&ran] { ++ran; }));
         release->set_value();
       }},
      {"after the process's workers were joined", 1,
       [](SerialWorker& w, std::atomic<int>& ran) {
         ASSERT_TRUE(w.post([&ran] { ++ran; }));
         join_worker_threads();
         ASSERT_TRUE(wait_for_worker_bodies(std::chrono::seconds(10)));
       }},
  };
  for (const Case& c : cases) {
    std::atomic<int> ran = 0;
    {
      SerialWorker worker("test-owned");
      c.before_destruction(worker, ran);
    }
    EXPECT_EQ(ran.load(), c.bodies) << c.name;
    EXPECT_EQ(worker_bodies_running(), 0u) << c.name;
    EXPECT_EQ(threads_named("test-owned"), 0) << c.name;
    // The end of the process finds nothing of the worker.
    join_worker_threads();
  }
}

// The end of the process joins every worker started on its own, once its body has returned.
TEST(SerialWorker, JoiningWorkersEndsEveryThreadStartedOnItsOwn) {
  std::atomic<int> ran = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(start_worker_thread("test-own", [&ran] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++ran;
    }));
  }
  join_worker_threads();
  EXPECT_EQ(ran.load(), 2);
  EXPECT_EQ(worker_bodies_running(), 0u);
  EXPECT_EQ(threads_named("test-own"), 0);
}

}  // namespace
}  // namespace zarn::base
