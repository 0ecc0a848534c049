#pragma once
// The workbook file's side of the shell: the load worker on the first frame, a save worker
// whenever the document moved past what was saved, generations, the retry wait after a
// failure, and the saved file that could not be read and must never be overwritten.
//
// The part never touches the shell: what a result means for the workbook (make it ready, take
// in a saved workbook's sheets) comes back to the caller as a PersistenceStep.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "persist/persistence_jobs.h"
#include "persist/persistence_schedule.h"
#include "persist/persistence_workers.h"
#include "runtime/crdt/document.h"

namespace quillo {

// Shown while the saved workbook is read, and taken back when that ends.
inline constexpr std::string_view kLoadingWorkbookStatus = "Loading workbook…";

// The load has ended; the workbook becomes ready once the caller has acted on this.
struct LoadEnded {
  // The heads of a saved workbook that was merged into the empty document.
  std::optional<Heads> merged_heads;
  // A saved workbook whose sheets join the running document, which has a history of its own.
  std::optional<zarn::crdt::Document> saved_to_import;
};

struct PersistenceStep {
  std::optional<std::string> status;  // the status line's new message
  std::optional<LoadEnded> load_ended;
};

class WorkbookPersistence {
 public:
  using Document = zarn::crdt::Document;

  bool loaded() const { return loaded_; }
  bool load_started() const { return load_started_; }
  const Heads& saved_heads() const { return saved_heads_; }
  const std::optional<Heads>& preload_heads() const { return preload_heads_; }
  const PendingPersistence& pending() const { return pending_; }
  bool has_receiver() const { return receiver_.has_value(); }
  std::uint64_t generation() const { return generation_; }
  std::optional<MonotonicInstant> failure_stamp() const { return failure_stamp_; }
  bool save_blocked() const { return save_blocked_; }
  // A load has answered for the workbook file (read, absent, or set aside). Until then no save
  // may replace the file, and the load is retried instead.
  bool file_read() const { return file_read_; }
  // Starts load workers another way (tests stand in for a thread that cannot start).
  void use_load_worker_starter(LoadWorkerStarter starter) {
    start_load_worker_ = std::move(starter);
  }
  // Saves refuse documents larger than this (tests use a small limit).
  void use_file_limit(std::size_t max_bytes) { file_limit_ = max_bytes; }
  // How long a save waits for another process's lock before it gives up and is retried.
  void use_lock_wait(std::chrono::milliseconds wait) { lock_wait_ = wait; }

  // The first frame: starts the load worker under a new generation, remembering the heads the
  // document had before it. The error is the status to show; the failure is stamped.
  std::expected<void, std::string> start_load(Heads current_heads);
  // The first frame of a run that loads nothing (screenshots).
  void skip_load() { load_started_ = true; }
  // Waits for `receiver` to answer the job `pending` describes.
  void await(PersistenceReceiver receiver, PendingPersistence pending);

  // Takes the worker's result, if any, without blocking.
  PersistenceStep poll(Document& doc);

  // Starts a save when one is due; answers the status of a save that could not start. While
  // the workbook file has not been read, tries the load again instead (after the retry wait)
  // and answers its status.
  std::optional<std::string> start_save_if_due(Document& doc, bool screenshot_only);

  // The saved workbook was read but could not be taken in: it is moved aside before any save
  // can replace it, and when even that fails no save is made at all. Answers where it went.
  std::optional<std::filesystem::path> set_aside_saved_workbook();
  void stamp_failure();
  // The workbook file could not be taken in and must stay as it is: no save replaces it.
  // `status` says so; it is shown again when the user edits after it faded.
  void block_saves(std::string status) {
    save_blocked_ = true;
    blocked_status_ = std::move(status);
  }
  const std::string& blocked_status() const { return blocked_status_; }
  // Whether a save can still bring the document at `heads` to disk: it is not there yet (or the
  // file was replaced behind this process's back), saves are not blocked, and the document is
  // not one that was found too large to save.
  bool save_possible(const Heads& heads) const;
  // Why the document at `heads` cannot be saved, in lower case; nothing when it can.
  std::optional<std::string> why_unsaveable(const Heads& heads) const;
  // Why the last save did not reach the disk, in lower case ("another Quillo holds the
  // workbook's save lock"); nothing once a save has. A close that waits says it.
  const std::optional<std::string>& save_trouble() const { return save_trouble_; }
  // At a close: when the workbook file is not the one this process last read or wrote (another
  // process replaced it), one more save merges it with the running document and writes both.
  void check_file_before_close();
  void set_preload_heads(Heads heads) { preload_heads_ = std::move(heads); }
  // The workbook is ready: decides which heads count as saved and takes the preload heads.
  void mark_ready(const std::optional<Heads>& merged_heads, const Heads& current_heads);

 private:
  PersistenceStep fail(std::string status);
  PersistenceStep take_load_outcome(Document& doc, LoadOutcome outcome);
  PersistenceStep take_loaded_workbook(Document& doc, LoadedWorkbook loaded);
  PersistenceStep take_save_outcome(Document& doc, PersistenceResult::Saved saved);
  std::optional<std::string> retry_load_if_due(Document& doc, bool screenshot_only);
  // The step that ends a load that never produced a workbook, if one is still pending.
  std::optional<LoadEnded> load_ended_if_pending() const;

  std::optional<PersistenceReceiver> receiver_;
  PendingPersistence pending_ = PendingIdle{};
  std::uint64_t generation_ = 0;
  Heads saved_heads_;
  std::optional<Heads> preload_heads_;
  std::optional<MonotonicInstant> failure_stamp_;
  std::optional<std::filesystem::path> loading_workbook_path_;
  // The workbook file as this process last read or wrote it; a save that finds another merges
  // it first.
  std::optional<WorkbookFileIdentity> file_seen_;
  // The file at the path is not file_seen_: a save is due even without a new change.
  bool file_replaced_ = false;
  // The heads of a document that was too large to save, and why; no save is tried again
  // until the document changes.
  std::optional<Heads> too_large_heads_;
  std::string too_large_reason_;
  std::optional<std::string> save_trouble_;
  bool loaded_ = false;
  bool load_started_ = false;
  // An unreadable workbook file that could not be moved aside: no save may replace it.
  bool save_blocked_ = false;
  std::string blocked_status_;
  bool file_read_ = false;
  LoadWorkerStarter start_load_worker_ = start_workbook_load_worker;
  std::size_t file_limit_ = kMaxWorkbookFileBytes;
  std::chrono::milliseconds lock_wait_ = kWorkbookLockWait;
  // One thread for every save: a save starts on the UI thread, which must not wait for a thread
  // to be created. When this part goes, the saves given to it end first.
  zarn::base::SerialWorker saver_{"quillo-persistence-save"};
};

}  // namespace quillo
