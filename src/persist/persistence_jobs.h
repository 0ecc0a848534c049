#pragma once
// What travels between the UI thread and the workbook load and save workers: each worker owns
// its job and sends exactly one PersistenceResult on the job's channel.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "persist/workbook_file_identity.h"
#include "persist/workbook_file_limit.h"
#include "runtime/base/one_shot.h"
#include "runtime/crdt/document.h"

namespace quillo {

using Heads = std::vector<zarn::crdt::ChangeHash>;

struct LoadedWorkbook {
  zarn::crdt::Document document;
  Heads heads;
  WorkbookFileIdentity file;  // the file it was read from
};

// The normal first start: there is no workbook file yet.
struct NoWorkbookFile {};

// A workbook file that exists but could not be read or decoded. It has been moved aside (to
// `set_aside`) so that no later save can replace it; the error is why that move failed.
struct LoadFailure {
  std::string message;
  std::expected<std::filesystem::path, std::string> set_aside;
};

using LoadOutcome = std::variant<LoadedWorkbook, NoWorkbookFile, LoadFailure>;

// Why a save failed, where the program acts on the difference.
enum class SaveFailure : std::uint8_t {
  Failed,    // anything else: retried after the wait
  TooLarge,  // the document is over the file limit: no retry until it changes
  LockBusy,  // another process held the save lock for the whole bounded wait: retried
};

struct PersistenceResult {
  struct Saved {
    Heads heads;  // the job's heads, unchanged
    std::expected<void, std::string> result;
    std::uint64_t generation = 0;
    SaveFailure failure = SaveFailure::Failed;  // when `result` holds an error
    // On success: the file written, and its heads (the job's, or more when the file held
    // another process's changes, which are then in `merged_from_file` for the running document).
    std::optional<WorkbookFileIdentity> file_written;
    Heads file_heads;
    std::optional<zarn::crdt::Document> merged_from_file;
  };
  struct Loaded {
    LoadOutcome result;
    std::uint64_t generation = 0;
  };
  std::variant<Saved, Loaded> message;
};

using PersistenceSender = zarn::base::OneShotSender<PersistenceResult>;
using PersistenceReceiver = zarn::base::OneShotReceiver<PersistenceResult>;

struct WorkbookLoadJob {
  PersistenceSender sender;
  std::filesystem::path path;
  std::uint64_t generation = 0;
};

// How long a save waits for another process's lock on the workbook before it answers LockBusy.
inline constexpr std::chrono::milliseconds kWorkbookLockWait{2000};

struct WorkbookSaveJob {
  PersistenceSender sender;
  std::filesystem::path path;
  // The running document's committed history, shared with it: a save costs no copy of the
  // document, and the first save after opening decodes nothing.
  zarn::crdt::Snapshot snapshot;
  Heads heads;  // the running document's heads when the job was made
  std::uint64_t generation = 0;
  // Larger saves fail: the loader would refuse the file.
  std::size_t max_bytes = kMaxWorkbookFileBytes;
  // The file this process last read or wrote; any other file found at the path is merged first.
  std::optional<WorkbookFileIdentity> file_seen;
  std::chrono::milliseconds lock_wait = kWorkbookLockWait;
};

}  // namespace quillo
