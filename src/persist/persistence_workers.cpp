/*
 * Wires each job to a one-shot channel: the job takes the sender and the caller keeps the
 * receiver, on which the worker's single PersistenceResult arrives. A load runs on a new named
 * thread, and a save is posted to the caller's SerialWorker.
 */
#include "persist/persistence_workers.h"

#include <fmt/format.h>

#include "persist/workbook_load.h"
#include "persist/workbook_save.h"
#include "runtime/base/named_thread.h"

namespace quillo {

std::expected<PersistenceReceiver, std::string> start_workbook_load_worker(
    std::filesystem::path path, std::uint64_t generation) {
  auto channel = zarn::base::one_shot_channel<PersistenceResult>();
  // The job, and with it the sender, is moved into the thread's lambda.
  WorkbookLoadJob job{std::move(channel.sender), std::move(path), generation};
  auto started = zarn::base::start_worker_thread(
      "quillo-persistence-load",
      [job = std::move(job)]() mutable { run_workbook_load_job(std::move(job)); });
  if (!started) {
    return std::unexpected(
        fmt::format("could not start workbook load worker: {}", started.error()));
  }
  // A receiver is handed back only once the thread has started.
  return std::move(channel.receiver);
}

std::expected<PersistenceReceiver, std::string> start_workbook_save_worker(
    zarn::base::SerialWorker& saver, std::filesystem::path path, zarn::crdt::Snapshot snapshot,
    Heads heads, std::uint64_t generation, std::optional<WorkbookFileIdentity> file_seen) {
  auto channel = zarn::base::one_shot_channel<PersistenceResult>();
  WorkbookSaveJob job{std::move(channel.sender), std::move(path), std::move(snapshot),
                      std::move(heads), generation};
  // Set after the braces because max_bytes precedes it and keeps its default.
  job.file_seen = file_seen;
  return start_workbook_save_worker(saver, std::move(job), std::move(channel.receiver));
}

std::expected<PersistenceReceiver, std::string> start_workbook_save_worker(
    zarn::base::SerialWorker& saver, WorkbookSaveJob job, PersistenceReceiver receiver) {
  auto started =
      saver.post([job = std::move(job)]() mutable { run_workbook_save_job(std::move(job)); });
  if (!started) {
    return std::unexpected(
        fmt::format("could not start workbook save worker: {}", started.error()));
  }
  return receiver;
}

}  // namespace quillo
