/*
 * Tests the pure rules the UI applies around the persistence worker: the generation counter, when
 * a save is due, how an incoming result is matched against the pending job, the status text when
 * the worker's channel closes, and which heads count as already saved once a workbook becomes
 * ready. No worker or file is involved.
 */
#include "persist/persistence_schedule.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillo {
namespace {

using std::chrono::milliseconds;

Heads heads_of(std::uint8_t tag) {
  // The heads hold one hash that differs only in its first byte, so distinct tags give distinct
  // heads.
  zarn::crdt::ChangeHash hash{};
  hash[0] = tag;
  return {hash};
}

TEST(PersistenceSchedule, GenerationsRunOutAtTheLargestValue) {
  EXPECT_EQ(next_persistence_generation(0), 1u);
  // The largest generation has no successor; an error is returned rather than a wrap to zero.
  auto exhausted = next_persistence_generation(std::numeric_limits<std::uint64_t>::max());
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error(), "workbook persistence generation is exhausted; restart Quillo");
}

TEST(PersistenceSchedule, SaveIsDueOnlyWhenEveryConditionHolds) {
  const auto t0 = MonotonicInstant{} + std::chrono::hours(1);
  const Heads a = heads_of(1), b = heads_of(2), none;
  struct Case {
    const char* name;
    bool screenshot, ready, in_flight;
    const Heads& current;
    const Heads& saved;
    std::optional<MonotonicInstant> stamp;
    MonotonicInstant now;
    bool due;
  };
  // A save is due only when all of these hold: not a screenshot run, ready, nothing in flight, and
  // current heads differing from the saved ones. Empty saved heads also differ. It also needs 1000
  // ms or more since a failure stamp, with 999 ms not yet due.
  const Case cases[] = {
      {"changed", false, true, false, a, b, std::nullopt, t0, true},
      {"first edit of a fresh workbook", false, true, false, a, none, std::nullopt, t0, true},
      {"unchanged", false, true, false, a, a, std::nullopt, t0, false},
      {"screenshot run", true, true, false, a, b, std::nullopt, t0, false},
      {"not ready", false, false, false, a, b, std::nullopt, t0, false},
      {"job in flight", false, true, true, a, b, std::nullopt, t0, false},
      {"just failed", false, true, false, a, b, t0, t0 + milliseconds(999), false},
      {"a whole second after a failure", false, true, false, a, b, t0, t0 + milliseconds(1000),
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        workbook_save_due({c.screenshot, c.ready, c.in_flight, c.current, c.saved, c.stamp, c.now}),
        c.due)
        << c.name;
  }
}

TEST(PersistenceSchedule, ResultsAreMatchedToTheJobInFlight) {
  const Heads a = heads_of(1), b = heads_of(2);
  auto saved = [](std::uint64_t generation, Heads heads) {
    return PersistenceResult{PersistenceResult::Saved{std::move(heads), {}, generation}};
  };
  auto loaded = [](std::uint64_t generation) {
    return PersistenceResult{PersistenceResult::Loaded{NoWorkbookFile{}, generation}};
  };
  struct Case {
    const char* name;
    PendingPersistence pending;
    PersistenceResult result;
    ResultMatch want;
  };
  // Idle matches nothing. A generation mismatch, older or newer, is OtherGeneration. With the same
  // generation, a different kind or different heads is OtherKindOrHeads.
  Case cases[] = {
      {"idle", PendingIdle{}, saved(3, a), ResultMatch::NothingPending},
      {"save", PendingSave{3, a}, saved(3, a), ResultMatch::Matches},
      {"older save", PendingSave{3, a}, saved(2, a), ResultMatch::OtherGeneration},
      {"save of other heads", PendingSave{3, a}, saved(3, b), ResultMatch::OtherKindOrHeads},
      {"load where a save waits", PendingSave{3, a}, loaded(3), ResultMatch::OtherKindOrHeads},
      {"load", PendingLoad{1}, loaded(1), ResultMatch::Matches},
      {"save where a load waits", PendingLoad{1}, saved(1, a), ResultMatch::OtherKindOrHeads},
      {"newer load", PendingLoad{1}, loaded(2), ResultMatch::OtherGeneration},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(match_persistence_result(c.pending, c.result), c.want) << c.name;
  }
}

TEST(PersistenceSchedule, DisconnectStatusNamesThePendingJob) {
  EXPECT_EQ(persistence_disconnected_status(PendingLoad{1}),
            "Workbook load worker disconnected; opening a new workbook");
  EXPECT_EQ(persistence_disconnected_status(PendingSave{2, {}}),
            "Workbook save worker disconnected; changes will be retried");
  EXPECT_EQ(persistence_disconnected_status(PendingIdle{}),
            "Workbook persistence worker disconnected");
}

TEST(PersistenceSchedule, SavedHeadsWhenTheWorkbookBecomesReady) {
  const Heads current = heads_of(1), other = heads_of(2), none;
  struct Case {
    const char* name;
    std::optional<Heads> merged, preload;
    Heads want;
  };
  // Returning the current heads means nothing is written until the next edit. Returning empty
  // heads makes them differ, so a save is due at once. Non-empty preloaded history wins over any
  // merge, and a merge that produced the current heads counts as nothing new.
  const Case cases[] = {
      {"fresh or failed load: not written until edited", std::nullopt, std::nullopt, current},
      {"empty preload counts as absent", std::nullopt, none, current},
      {"history before the load: written at once", std::nullopt, other, none},
      {"history before the load wins over a merge", current, other, none},
      {"merge added nothing", current, std::nullopt, current},
      {"merge added to the file", other, std::nullopt, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saved_heads_when_ready(c.merged, c.preload, current), c.want) << c.name;
  }
}

}  // namespace
}  // namespace quillo
