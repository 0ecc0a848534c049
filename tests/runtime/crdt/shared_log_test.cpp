// The chunked log that documents share with their forks and snapshots: whatever one holder does,
// another reads what it held when it took its copy. Chunks of four elements put every boundary
// within a few writes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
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

std::vector<int> items(const Log& log) {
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
    const Log shared = log.share();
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
  const Log shared = log.share();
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
  const SharedLog<char, 4> shared = log.share();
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
