// Snapshots saved on a worker thread while the document that handed them out goes on writing,
// committing, merging and rolling back on this one: each saved form loads back to its
// snapshot's heads. Run under ThreadSanitizer it shows that the two threads share no state
// that one writes while the other reads.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::numbered_actor;

class SnapshotQueue {
 public:
  void push(std::optional<Snapshot> snap) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(snap));
    }
    ready_.notify_one();
  }
  std::optional<Snapshot> pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty(); });
    auto snap = std::move(queue_.front());
    queue_.pop_front();
    return snap;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::optional<Snapshot>> queue_;
};

TEST(SnapshotConcurrency, SavesOnAWorkerWhileTheDocumentGoesOn) {
  constexpr int kRounds = 24;
  Document doc(numbered_actor(1, 0));
  const ObjId cells = *doc.put_object(ObjId::root(), "cells", ObjType::Map);
  doc.commit();
  Document other = doc.fork(numbered_actor(2, 0));

  SnapshotQueue queue;
  int taken = 0;
  int saved = 0;
  std::thread saver([&] {
    while (auto snap = queue.pop()) {
      const auto loaded = Document::load(snap->save());
      EXPECT_TRUE(loaded && loaded->heads() == snap->heads());
      ++saved;
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    // Enough writes per round that the tail chunk fills and new ones start while saving.
    for (int i = 0; i < 3'000; ++i) {
      (void)doc.put(cells, fmt::format("{},{}", i % 50, round), std::int64_t{i});
    }
    queue.push(doc.snapshot()), ++taken;
    (void)doc.put(cells, "pending", std::string(100, 'p'));
    doc.rollback();
    if (round % 5 == 0) {
      (void)other.put(cells, fmt::format("other {}", round), std::string("x"));
      other.commit();
      EXPECT_TRUE(doc.merge(other));
      queue.push(doc.snapshot()), ++taken;
    }
    doc.commit();
  }
  // The last snapshot outlives its document.
  queue.push(doc.snapshot()), ++taken;
  { Document gone = std::move(doc); }
  queue.push(std::nullopt);
  saver.join();
  EXPECT_EQ(saved, taken);
}

}  // namespace
}  // namespace zarn::crdt
