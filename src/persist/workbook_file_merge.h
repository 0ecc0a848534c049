#pragma once
// Two processes on one workbook: a save holds an advisory lock beside the workbook file while it
// reads, merges and publishes, and when the file there is not the one this process last read or
// wrote, the document in it is merged into the one being saved first, so neither process
// replaces what the other wrote.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "persist/workbook_file_identity.h"
#include "runtime/crdt/document.h"

namespace quillo {

// ".workbook.automerge.lock" beside the workbook file.
std::filesystem::path workbook_lock_path(const std::filesystem::path& workbook);

// An exclusive flock on the lock file, held for its lifetime. Waits for another process's
// save to end, at most `wait`: a process stopped in the middle of its save (or a hung network
// folder) must not hold this one's save for ever, unseen.
class WorkbookFileLock {
 public:
  static constexpr std::chrono::milliseconds kDefaultWait{2000};
  struct Busy {};  // another process held the lock for the whole wait
  using Failure = std::variant<std::string, Busy>;
  static std::expected<WorkbookFileLock, Failure> acquire(
      const std::filesystem::path& workbook, std::chrono::milliseconds wait = kDefaultWait);
  WorkbookFileLock(WorkbookFileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  WorkbookFileLock& operator=(WorkbookFileLock&&) = delete;
  // Closing the descriptor releases the lock.
  ~WorkbookFileLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  explicit WorkbookFileLock(int fd) : fd_(fd) {}
  int fd_;
};

// The document that another process wrote to the workbook file with the saved history merged
// into it; nothing when the file is the one `seen` names, or when there is no file.
struct MergedWorkbookFile {
  zarn::crdt::Document document;
  WorkbookFileIdentity identity;
};

// Under the lock: when the file at `workbook` is not `seen` (the file this process last read or
// wrote; nothing when it read none), reads it and merges `ours` into it. A file that cannot be
// read or merged is moved aside first (as at a load), so that the save does not lose it. The
// error is the text of a failure to move it aside.
std::expected<std::optional<MergedWorkbookFile>, std::string> merge_changed_workbook_file(
    const std::filesystem::path& workbook, const std::optional<WorkbookFileIdentity>& seen,
    const zarn::crdt::Snapshot& ours, std::uint64_t generation);

}  // namespace quillo
