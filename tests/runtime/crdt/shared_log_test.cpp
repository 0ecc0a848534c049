// The chunked log that documents share with their forks and snapshots: whatever one holder does,
// another reads what it held when it took its copy. Chunks of four elements put every boundary
// within a few writes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/crdt/packed_scalar.h"
#include "runtime/crdt/shared_log.h"

namespace zarn::crdt::detail {
namespace {

using Log = SharedLog<int, 2>;

Log counting(int n) {
  Log log;
  for (int i = 0; i < n; ++i) log.push_back(i);
  return log;
}

template <class Held>
std::vector<int> items(const Held& log) {
  return {log.begin(), log.end()};
}

// What the log holder does after the other holder took its copy.
struct Case {
  const char* name;
  int size;  // elements when the copy is taken
  std::function<void(Log&)> act;
};

const Case kCases[] = {
    {"appends into the shared tail chunk", 6, [](Log& l) { l.push_back(100); }},
    {"appends past several chunks", 6,
     [](Log& l) {
       for (int i = 0; i < 20; ++i) l.push_back(100 + i);
     }},
    {"rewrites an element of a full chunk", 9, [](Log& l) { l.mut(1) = -1; }},
    {"rewrites an element of the tail chunk", 9, [](Log& l) { l.mut(8) = -1; }},
    {"rewrites the small first chunk", 3, [](Log& l) { l.mut(0) = -1; }},
    {"grows the small first chunk", 3,
     [](Log& l) {
       for (int i = 0; i < 70; ++i) l.push_back(100 + i);
     }},
    {"cuts inside the tail chunk and appends again", 10,
     [](Log& l) {
       l.truncate(9);
       l.push_back(-1);
       l.push_back(-2);
     }},
    {"cuts to a chunk boundary and appends again", 10,
     [](Log& l) {
       l.truncate(4);
       l.push_back(-1);
     }},
    {"cuts to nothing and appends again", 10,
     [](Log& l) {
       l.truncate(0);
       l.push_back(-1);
     }},
    {"is destroyed", 10, [](Log& l) { l = Log(); }},
};

TEST(SharedLog, ASharedCopyReadsWhatItTookWhateverTheWriterDoes) {
  for (const Case& c : kCases) {
    Log log = counting(c.size);
    const auto shared = log.share();
    const std::vector<int> taken = items(shared);
    c.act(log);
    EXPECT_EQ(items(shared), taken) << c.name;
  }
}

TEST(SharedLog, AForkAndItsSourceWriteWithoutSeeingEachOther) {
  for (const Case& c : kCases) {
    Log source = counting(c.size);
    Log fork = source;
    const std::vector<int> taken = items(fork);
    c.act(source);
    EXPECT_EQ(items(fork), taken) << c.name;
    // And the other way round: the fork's writes leave the source as the case made it.
    const std::vector<int> after = items(source);
    fork.push_back(-7);
    if (!fork.empty()) fork.mut(0) = -8;
    EXPECT_EQ(items(source), after) << c.name;
  }
}

TEST(SharedLog, SharingCopiesTheChunkTableAndAWriteCopiesOneChunk) {
  Log log = counting(16);
  const auto shared = log.share();
  EXPECT_EQ(shared.shared_chunks(log), 4u);
  log.push_back(16);  // into a new chunk
  EXPECT_EQ(shared.shared_chunks(log), 4u);
  log.mut(5) = -1;
  EXPECT_EQ(shared.shared_chunks(log), 3u);
  // Once copied, the chunk is this log's own: writing it again copies nothing.
  log.mut(6) = -1;
  EXPECT_EQ(shared.shared_chunks(log), 3u);
  EXPECT_EQ(log[5], -1);
  EXPECT_EQ(log[4], 4);
  EXPECT_EQ(shared[5], 5);
}

// Once a block is this log's own, writing it again copies nothing, however many chunks it spans
// and whoever else still holds the block it was copied from. A copy moves the elements, so the
// address of an element shows whether one was made.
TEST(SharedLog, AfterSharingABlockIsCopiedAtMostOnce) {
  struct Case {
    const char* name;
    bool whole_run;  // written as one run of several chunks, or element by element
    bool fork;       // shared with a fork, or with a snapshot
  };
  for (const Case& c :
       {Case{"chunk, snapshot", false, false}, Case{"chunk, fork", false, true},
        Case{"run of chunks, snapshot", true, false}, Case{"run of chunks, fork", true, true}}) {
    Log log;
    if (c.whole_run) {
      const std::size_t at = log.append_run(10);
      for (int i = 0; i < 10; ++i) log.run(at)[i] = i;
    } else {
      log = counting(10);
    }
    Log fork;
    SharedLogView<int, 2> snapshot;
    if (c.fork) {
      fork = log;
    } else {
      snapshot = log.share();
    }
    log.mut(1) = -1;
    const int* written = &log[0];
    log.mut(2) = -2;
    log.mut(3) = -3;
    EXPECT_EQ(&log[0], written) << c.name;
    EXPECT_EQ(items(log), (std::vector<int>{0, -1, -2, -3, 4, 5, 6, 7, 8, 9})) << c.name;
    EXPECT_EQ(c.fork ? items(fork) : items(snapshot), items(counting(10))) << c.name;
  }
}

// A snapshot only reads; a copy that goes on writing marks its source as shared, so it is made
// from a source that may be marked.
template <class Held>
constexpr bool kWritable = requires(Held held, int value) {
  held.push_back(value), held.mut(0), held.append_run(1);
};
template <class Held>
constexpr bool kTruncatable = requires(Held held) {
  held.truncate(0);
};
using Snapshot = decltype(std::declval<Log&>().share());
static_assert(kWritable<Log> && kTruncatable<Log>);
static_assert(!kWritable<Snapshot> && !kTruncatable<Snapshot>);
static_assert(!std::is_constructible_v<Log, const Snapshot&>);
static_assert(std::is_constructible_v<Log, Log&>);
static_assert(!std::is_constructible_v<Log, const Log&>);

// With chunks of the real size: a snapshot of a log that ends just past its first chunk reads
// its last element while the log and a fork of it go on appending.
TEST(SharedLog, ASnapshotEndingPastAFullChunkReadsItsLastElement) {
  SharedLog<int> log;
  for (int i = 0; i <= 65'536; ++i) log.push_back(i);
  const auto snapshot = log.share();
  SharedLog<int> fork = log;
  for (int i = 0; i < 3; ++i) {
    log.push_back(-1);
    fork.push_back(-2);
  }
  EXPECT_EQ(snapshot.size(), 65'537u);
  EXPECT_EQ(snapshot[65'536], 65'536);
  EXPECT_EQ(fork[65'536], 65'536);
  EXPECT_EQ(fork[65'537], -2);
  EXPECT_EQ(log[65'537], -1);
}

TEST(SharedLog, TextsStayContiguousAcrossChunks) {
  // Runs of every length around the chunk size, in a log of 16-byte chunks.
  SharedLog<char, 4> log;
  std::vector<std::pair<std::size_t, std::string>> written;
  for (std::size_t len = 1; len < 40; len += 3) {
    const std::string text(len, static_cast<char>('a' + len % 26));
    const std::size_t at = log.append_run(text.size());
    std::copy(text.begin(), text.end(), log.run(at));
    written.emplace_back(at, text);
  }
  const auto shared = log.share();
  // Taking back the last texts and writing others leaves the shared copy's texts as they were.
  log.truncate(written[5].first);
  for (int i = 0; i < 5; ++i) std::fill_n(log.run(log.append_run(20)), 20, '#');
  for (std::size_t i = 0; i < written.size(); ++i) {
    const auto& [at, text] = written[i];
    EXPECT_EQ(std::string(shared.run(at), text.size()), text) << i;
    if (i < 5) {
      EXPECT_EQ(std::string(log.run(at), text.size()), text) << i;
    }
  }
}

TEST(SharedLog, ATextArenaReadsBackEveryLength) {
  TextArena arena;
  std::vector<std::pair<std::uint64_t, std::string>> written;
  for (const std::size_t len : {0u, 1u, 127u, 128u, 65'530u, 65'536u, 200'000u, 5u}) {
    std::string text(len, 'x');
    if (len > 0) text.back() = 'z';
    written.emplace_back(arena.add(text), text);
  }
  for (const auto& [at, text] : written) EXPECT_EQ(arena.at(at), text);
}

}  // namespace
}  // namespace zarn::crdt::detail
