#pragma once
// Decisions of the per-frame poll about workbook load and save jobs that need nothing of the
// application object: whether a save is due, the retry wait, generations, matching a result to
// the job in flight, and which heads count as saved when the workbook becomes ready.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "persist/persistence_jobs.h"

namespace quillo {

struct PendingIdle {};
struct PendingLoad {
  std::uint64_t generation = 0;
};
struct PendingSave {
  std::uint64_t generation = 0;
  Heads heads;  // the heads that the save job carries
};
using PendingPersistence = std::variant<PendingIdle, PendingLoad, PendingSave>;

using MonotonicInstant = std::chrono::steady_clock::time_point;

// The generation of the next job, or "workbook persistence generation is exhausted; restart
// Quillo" when none is left.
std::expected<std::uint64_t, std::string> next_persistence_generation(std::uint64_t current);

// The workbook path, or "no per-user data directory is available".
std::expected<std::filesystem::path, std::string> workbook_file_path_for_job();

// After a failure, the next attempt waits until at least one whole second has passed.
bool persistence_retry_wait_over(std::optional<MonotonicInstant> failure_stamp,
                                 MonotonicInstant now);

struct SaveConditions {
  bool screenshot_only = false;
  bool workbook_ready = false;
  bool job_in_flight = false;  // a receiver is held or a job is pending
  const Heads& current_heads;
  const Heads& saved_heads;
  std::optional<MonotonicInstant> failure_stamp;
  MonotonicInstant now;
};

bool workbook_save_due(const SaveConditions& conditions);

enum class ResultMatch {
  NothingPending,    // dropped silently
  OtherGeneration,   // stale: retry
  OtherKindOrHeads,  // same generation, but not what the job was
  Matches,
};

ResultMatch match_persistence_result(const PendingPersistence& pending,
                                     const PersistenceResult& result);

// The status when the worker's channel closes without a result.
std::string_view persistence_disconnected_status(const PendingPersistence& pending);

// The heads taken as saved when the workbook becomes ready: a fresh or failed load is not
// written until edited; a document that had history before the load is written at once; a
// merged file is rewritten only when the merge added to it.
Heads saved_heads_when_ready(const std::optional<Heads>& merged_heads,
                             const std::optional<Heads>& preload_heads, const Heads& current_heads);

}  // namespace quillo
