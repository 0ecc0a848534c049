/*
 * Pure decisions for the per-frame poll around workbook jobs. Each job gets a fresh generation. A
 * save is due only when the workbook is ready, no job is in flight, the heads changed and the
 * one-second retry wait is over. A result is accepted only when its generation and kind match the
 * pending job, and for a save, its heads too.
 */
#include "persist/persistence_schedule.h"

#include <limits>
#include <type_traits>

#include "persist/workbook_path.h"

namespace quillo {

std::expected<std::uint64_t, std::string> next_persistence_generation(std::uint64_t current) {
  // Refuses at the maximum instead of wrapping, so a generation is never reused.
  if (current == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(
        std::string("workbook persistence generation is exhausted; restart Quillo"));
  }
  return current + 1;
}

std::expected<std::filesystem::path, std::string> workbook_file_path_for_job() {
  if (auto path = workbook_file_path()) return *std::move(path);
  return std::unexpected(std::string("no per-user data directory is available"));
}

bool persistence_retry_wait_over(std::optional<MonotonicInstant> failure_stamp,
                                 MonotonicInstant now) {
  // No stamp means no failure yet. A failure at t is still waiting at t+999ms and is over at t+1s.
  return !failure_stamp || now - *failure_stamp >= std::chrono::seconds(1);
}

bool workbook_save_due(const SaveConditions& c) {
  // Comparing heads means a workbook whose heads have not changed since the last save is never
  // rewritten.
  return !c.screenshot_only && c.workbook_ready && !c.job_in_flight &&
         c.current_heads != c.saved_heads && persistence_retry_wait_over(c.failure_stamp, c.now);
}

ResultMatch match_persistence_result(const PendingPersistence& pending,
                                     const PersistenceResult& result) {
  if (std::holds_alternative<PendingIdle>(pending)) return ResultMatch::NothingPending;
  const std::uint64_t result_generation =
      std::visit([](const auto& m) { return m.generation; }, result.message);
  const std::uint64_t pending_generation = std::visit(
      [](const auto& p) -> std::uint64_t {
        // Unreachable for idle, which returned above, but the visit needs a value for every
        // alternative.
        if constexpr (std::is_same_v<std::decay_t<decltype(p)>, PendingIdle>) {
          return 0;
        } else {
          return p.generation;
        }
      },
      pending);
  if (result_generation != pending_generation) return ResultMatch::OtherGeneration;
  if (const auto* save = std::get_if<PendingSave>(&pending)) {
    const auto* saved = std::get_if<PersistenceResult::Saved>(&result.message);
    // A save result must carry the heads the job was made with, not just its generation.
    return saved && saved->heads == save->heads ? ResultMatch::Matches
                                                : ResultMatch::OtherKindOrHeads;
  }
  return std::holds_alternative<PersistenceResult::Loaded>(result.message)
             ? ResultMatch::Matches
             : ResultMatch::OtherKindOrHeads;
}

std::string_view persistence_disconnected_status(const PendingPersistence& pending) {
  if (std::holds_alternative<PendingLoad>(pending)) {
    return "Workbook load worker disconnected; opening a new workbook";
  }
  if (std::holds_alternative<PendingSave>(pending)) {
    return "Workbook save worker disconnected; changes will be retried";
  }
  return "Workbook persistence worker disconnected";
}

Heads saved_heads_when_ready(const std::optional<Heads>& merged_heads,
                             const std::optional<Heads>& preload_heads,
                             const Heads& current_heads) {
  // Empty saved heads make any non-empty current heads count as unsaved, so a save becomes due at
  // once.
  const bool had_history = preload_heads && !preload_heads->empty();
  if (had_history) return {};
  if (!merged_heads) return current_heads;
  // When the merged heads equal the current ones, the merge added nothing and the current heads
  // count as saved. Otherwise the empty result forces a rewrite.
  return current_heads == *merged_heads ? current_heads : Heads{};
}

}  // namespace quillo
