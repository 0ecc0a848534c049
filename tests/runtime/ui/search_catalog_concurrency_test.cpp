// Runs under ThreadSanitizer too (`make test-tsan`): writers and readers of one
// catalogue at the same time, as the UI thread and the search host use it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ui/search_catalog.h"

namespace zarn::ui::search::provider {
namespace {

SearchResult result_for(const std::string& key) {
  SearchResult r;
  r.category = "Sheet cells";
  r.title = key;
  r.address = std::string(SearchResult::kActionAddressPrefix) + key;
  return r;
}

TEST(SearchCatalogConcurrency, WritersAndReadersShareOneCatalogue) {
  SearchCatalog catalog("Quillo", [](std::string_view a) { return std::string(a); });
  constexpr int kWriters = 3;
  constexpr int kKeysPerWriter = 200;
  std::atomic<bool> done{false};
  std::atomic<long> results_seen{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        for (const auto& result : catalog.search_limited("cell", 50)) {
          // Every answer is a whole entry, never a half-written one.
          ASSERT_TRUE(result.title.starts_with("w"));
          results_seen.fetch_add(1);
        }
        auto page = catalog.query_page("cell", std::nullopt, 10);
        if (page.next) (void)catalog.cursor_is_current(*page.next);
        (void)catalog.stats();
        // A search host asks now and then; back-to-back readers would starve the writers.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kKeysPerWriter; ++i) {
        std::string key = "w" + std::to_string(w) + ":" + std::to_string(i);
        catalog.upsert(key, "cell " + key + " value " + std::to_string(i), result_for(key));
        if (i % 3 == 0) catalog.remove(key);
      }
    });
  }
  for (auto& t : writers) t.join();
  done.store(true);
  for (auto& t : readers) t.join();

  // Keys i with i % 3 == 0 were removed again.
  std::size_t kept = kWriters * (kKeysPerWriter - (kKeysPerWriter + 2) / 3);
  EXPECT_EQ(catalog.stats().entries, kept);
  EXPECT_EQ(catalog.search_limited("cell", kMaxResults).size(), kept);
}

// Batches handed over by the UI thread run on whichever thread uses the catalogue next.
TEST(SearchCatalogConcurrency, BatchesRunOnTheThreadThatAsksFirst) {
  SearchCatalog catalog("Quillo", [](std::string_view a) { return std::string(a); });
  constexpr int kRounds = 60;
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        // Every batch gives whole rounds: a query sees one round's entries, all of them.
        const auto found = catalog.search_limited("cell", kMaxResults);
        if (!found.empty()) {
          ASSERT_EQ(found.size(), 100u);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    catalog.replace_all([round](const EntrySink& sink) {
      for (int i = 0; i < 100; ++i) {
        const std::string key = "r" + std::to_string(round) + ":" + std::to_string(i);
        sink(key, "cell " + key, result_for(key));
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  done.store(true);
  for (auto& t : readers) t.join();
  const auto found = catalog.search_limited("cell", kMaxResults);
  ASSERT_EQ(found.size(), 100u);
  EXPECT_TRUE(found.front().title.starts_with("r" + std::to_string(kRounds - 1) + ":"));
}

// The UI thread asks at every refresh whether a re-index still waits. While another thread
// runs one, holding the catalogue, the answer comes at once: no, nothing is taken back.
TEST(SearchCatalogConcurrency, TakingBackNeverWaitsForABatchThatRuns) {
  SearchCatalog catalog("Quillo", [](std::string_view a) { return std::string(a); });
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  catalog.replace_all([&entered, released](const EntrySink& sink) {
    entered.set_value();
    released.wait();
    sink("k", "cell k", result_for("k"));
  });
  std::thread searcher([&] { catalog.search_limited("cell", 10); });
  entered.get_future().wait();
  auto answer = std::async(std::launch::async, [&] { return catalog.withdraw_waiting_batch(); });
  // A withdrawal that waited would wait for the release below, so any bound tells; a long one
  // keeps a loaded machine from failing the test.
  const auto status = answer.wait_for(std::chrono::seconds(60));
  release.set_value();
  searcher.join();
  EXPECT_EQ(status, std::future_status::ready);
  EXPECT_FALSE(answer.get());
  EXPECT_TRUE(catalog.contains("k"));
}

}  // namespace
}  // namespace zarn::ui::search::provider
