#pragma once
// Starting the workbook load and save workers: a load on its own named, owned thread, a save on
// the save thread its caller keeps; each with a channel of capacity one for its single result.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "persist/persistence_jobs.h"
#include "runtime/base/serial_worker.h"

namespace quillo {

// "could not start workbook load worker: {}" when the thread cannot be started.
std::expected<PersistenceReceiver, std::string> start_workbook_load_worker(
    std::filesystem::path path, std::uint64_t generation);
using LoadWorkerStarter = std::function<std::expected<PersistenceReceiver, std::string>(
    std::filesystem::path, std::uint64_t)>;

// Queues the save on `saver`, the thread kept for every save of its owner. "could not start
// workbook save worker: {}" when the thread cannot be started.
std::expected<PersistenceReceiver, std::string> start_workbook_save_worker(
    zarn::base::SerialWorker& saver, std::filesystem::path path, zarn::crdt::Snapshot snapshot,
    Heads heads, std::uint64_t generation,
    std::optional<WorkbookFileIdentity> file_seen = std::nullopt);
// The same for a job made by the caller, whose sender belongs to `receiver`.
std::expected<PersistenceReceiver, std::string> start_workbook_save_worker(
    zarn::base::SerialWorker& saver, WorkbookSaveJob job, PersistenceReceiver receiver);

}  // namespace quillo
