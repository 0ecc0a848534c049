// Taking the workbook load and save workers' results, and starting loads and saves.

#include "app/workbook_persistence.h"

#include <fmt/format.h>

#include <type_traits>
#include <utility>
#include <variant>

#include "doc/doc_sheets.h"
#include "persist/persistence_workers.h"
#include "persist/unreadable_workbook.h"
#include "runtime/ui/clock.h"

namespace quillo {

namespace {
// Said whenever the workbook file must stay as it is, so that no edit is typed in the belief
// that it will be kept.
constexpr const char* kChangesNotSaved = "; changes will not be saved";
}  // namespace

std::expected<void, std::string> WorkbookPersistence::start_load(Heads current_heads) {
  load_started_ = true;
  const auto started = [&]() -> std::expected<void, std::string> {
    const auto generation = next_persistence_generation(generation_);
    if (!generation) return std::unexpected(generation.error());
    auto path = workbook_file_path_for_job();
    if (!path) return std::unexpected(path.error());
    auto receiver = start_load_worker_(*path, *generation);
    if (!receiver) return std::unexpected(receiver.error());
    generation_ = *generation;
    await(std::move(*receiver), PendingLoad{*generation});
    preload_heads_ = std::move(current_heads);
    loading_workbook_path_ = std::move(*path);
    return {};
  }();
  if (started) return {};
  stamp_failure();
  return std::unexpected(fmt::format(
      "Could not start workbook load: {}; changes will not be saved until the workbook is read",
      started.error()));
}

void WorkbookPersistence::await(PersistenceReceiver receiver, PendingPersistence pending) {
  if (std::holds_alternative<PendingLoad>(pending)) load_started_ = true;
  receiver_.emplace(std::move(receiver));
  pending_ = std::move(pending);
}

void WorkbookPersistence::stamp_failure() {
  failure_stamp_ = zarn::ui::clock::now();
}

PersistenceStep WorkbookPersistence::fail(std::string status) {
  stamp_failure();
  return {.status = std::move(status), .load_ended = std::nullopt};
}

std::optional<LoadEnded> WorkbookPersistence::load_ended_if_pending() const {
  if (loaded_) return std::nullopt;
  return LoadEnded{};
}

std::optional<std::filesystem::path> WorkbookPersistence::set_aside_saved_workbook() {
  const auto blocked = [&] {
    block_saves(std::string("The saved workbook could not be moved aside") + kChangesNotSaved);
    return std::nullopt;
  };
  if (!loading_workbook_path_) return blocked();
  auto moved = set_aside_unreadable_workbook(*loading_workbook_path_, generation_);
  if (!moved) return blocked();
  return *moved;
}

PersistenceStep WorkbookPersistence::take_loaded_workbook(Document& doc, LoadedWorkbook loaded) {
  // A running document with a history of its own takes the saved sheets in as imported
  // sheets instead.
  if (!doc.heads().empty()) {
    return {.status = std::nullopt,
            .load_ended = LoadEnded{std::nullopt, std::move(loaded.document)}};
  }
  // An empty running document takes the loaded history over: what a merge would build, without
  // copying it change by change. One holding writes typed while loading merges it.
  const std::vector<std::string> kept = doc_sheet_identities(doc);
  const bool taken = doc.take_history(std::move(loaded.document));
  if (auto merged = taken ? std::expected<void, zarn::crdt::Error>() : doc.merge(loaded.document);
      !merged) {
    PersistenceStep step =
        fail(fmt::format("Saved workbook could not be merged: {}", merged.error().message));
    if (auto moved = set_aside_saved_workbook()) {
      *step.status += fmt::format("; it was moved to {}", moved->string());
    } else {
      *step.status += kChangesNotSaved;
      block_saves(*step.status);
    }
    step.load_ended = LoadEnded{};
    return step;
  }
  // A history with concurrent sheet edits may merge into no sheet or one sheet twice; the
  // repair is a change of its own, so the file is written again afterwards.
  doc_settle_sheets_after_merge(doc, kept);
  return {.status = std::nullopt, .load_ended = LoadEnded{std::move(loaded.heads), std::nullopt}};
}

PersistenceStep WorkbookPersistence::take_load_outcome(Document& doc, LoadOutcome outcome) {
  file_read_ = true;
  if (auto* failure = std::get_if<LoadFailure>(&outcome)) {
    PersistenceStep step = fail(fmt::format("Could not load saved workbook: {}", failure->message));
    // The worker could not move the file aside, so it still stands where saves go.
    if (!failure->set_aside) {
      *step.status += kChangesNotSaved;
      block_saves(*step.status);
    } else {
      *step.status += fmt::format("; it was moved to {}", failure->set_aside->string());
    }
    step.load_ended = LoadEnded{};
    return step;
  }
  if (std::holds_alternative<NoWorkbookFile>(outcome)) {
    return {.status = std::nullopt, .load_ended = LoadEnded{}};
  }
  file_seen_ = std::get<LoadedWorkbook>(outcome).file;
  return take_loaded_workbook(doc, std::move(std::get<LoadedWorkbook>(outcome)));
}

PersistenceStep WorkbookPersistence::take_save_outcome(Document& doc,
                                                       PersistenceResult::Saved saved) {
  if (!saved.result) {
    save_trouble_ = saved.failure == SaveFailure::Failed
                        ? fmt::format("could not write the workbook: {}", saved.result.error())
                        : saved.result.error();
    switch (saved.failure) {
      case SaveFailure::TooLarge:
        // Another try writes the same document: none is made until it changes.
        too_large_heads_ = saved.heads;
        too_large_reason_ = saved.result.error();
        return fail(fmt::format(
            "Workbook can no longer be saved: {}; export it from the File menu to keep these "
            "changes (the saved file stays as it was)",
            saved.result.error()));
      case SaveFailure::LockBusy:
        return fail("Waiting for another Quillo to finish saving…");
      case SaveFailure::Failed:
        break;
    }
    return fail(
        fmt::format("Could not save workbook: {}; changes will be retried", saved.result.error()));
  }
  too_large_heads_.reset();
  save_trouble_.reset();
  file_replaced_ = false;
  file_seen_ = saved.file_written;
  saved_heads_ = saved.file_heads.empty() ? std::move(saved.heads) : std::move(saved.file_heads);
  if (saved.merged_from_file) {
    // Another process wrote the file meanwhile; the saved file holds its changes with ours, and
    // so does the running document now.
    const std::vector<std::string> kept = doc_sheet_identities(doc);
    if (auto merged = doc.merge(*saved.merged_from_file); !merged) {
      // Not taken in here: the next save must not take the file for ours.
      file_seen_.reset();
      return fail(fmt::format("Saved workbook could not be merged: {}", merged.error().message));
    }
    doc_settle_sheets_after_merge(doc, kept);
  }
  // Only a recovery is announced; an ordinary save is silent.
  if (std::exchange(failure_stamp_, std::nullopt)) {
    return {.status = "Workbook saved", .load_ended = std::nullopt};
  }
  return {};
}

PersistenceStep WorkbookPersistence::poll(Document& doc) {
  if (!receiver_) return {};
  auto received = receiver_->try_receive();
  if (std::holds_alternative<zarn::base::Waiting>(received)) return {};
  receiver_.reset();
  if (std::holds_alternative<zarn::base::Disconnected>(received)) {
    PersistenceStep step = fail(std::string(persistence_disconnected_status(pending_)));
    if (std::holds_alternative<PendingSave>(pending_)) {
      save_trouble_ = "the workbook save worker ended without an answer";
    }
    pending_ = PendingIdle{};
    step.load_ended = load_ended_if_pending();
    return step;
  }
  PersistenceResult result = std::move(std::get<PersistenceResult>(received));
  PersistenceStep step;
  switch (match_persistence_result(pending_, result)) {
    case ResultMatch::NothingPending:
      return {};
    case ResultMatch::OtherGeneration:
      pending_ = PendingIdle{};
      step = fail("Discarded a stale workbook persistence result; changes will be retried");
      step.load_ended = load_ended_if_pending();
      return step;
    case ResultMatch::OtherKindOrHeads:
      pending_ = PendingIdle{};
      step.status = "Discarded a stale workbook persistence result";
      // Nothing else is pending now, so a load that never answered must still end.
      step.load_ended = load_ended_if_pending();
      return step;
    case ResultMatch::Matches:
      break;
  }
  pending_ = PendingIdle{};
  return std::visit(
      [&](auto&& message) {
        using T = std::decay_t<decltype(message)>;
        if constexpr (std::is_same_v<T, PersistenceResult::Loaded>) {
          return take_load_outcome(doc, std::move(message.result));
        } else {
          return take_save_outcome(doc, std::move(message));
        }
      },
      std::move(result.message));
}

std::optional<std::string> WorkbookPersistence::start_save_if_due(Document& doc,
                                                                  bool screenshot_only) {
  if (save_blocked_) return std::nullopt;
  if (!file_read_) return retry_load_if_due(doc, screenshot_only);
  const Heads current = doc.heads();
  if (current == too_large_heads_) return std::nullopt;
  const bool in_flight = receiver_.has_value() || !std::holds_alternative<PendingIdle>(pending_);
  // A replaced file is written again even when nothing changed here.
  static const Heads kNothingSaved;
  if (!workbook_save_due({.screenshot_only = screenshot_only,
                          .workbook_ready = loaded_,
                          .job_in_flight = in_flight,
                          .current_heads = current,
                          .saved_heads = file_replaced_ && !current.empty() ? kNothingSaved
                                                                             : saved_heads_,
                          .failure_stamp = failure_stamp_,
                          .now = zarn::ui::clock::now()})) {
    return std::nullopt;
  }
  const auto generation = next_persistence_generation(generation_);
  std::expected<PersistenceReceiver, std::string> receiver =
      std::unexpected(generation ? std::string() : generation.error());
  if (generation) {
    if (auto path = workbook_file_path_for_job()) {
      auto channel = zarn::base::one_shot_channel<PersistenceResult>();
      WorkbookSaveJob job{.sender = std::move(channel.sender),
                          .path = std::move(*path),
                          .snapshot = doc.snapshot(),
                          .heads = current,
                          .generation = *generation,
                          .max_bytes = file_limit_,
                          .file_seen = file_seen_,
                          .lock_wait = lock_wait_};
      receiver = start_workbook_save_worker(saver_, std::move(job), std::move(channel.receiver));
    } else {
      receiver = std::unexpected(path.error());
    }
  }
  if (!receiver) {
    stamp_failure();
    save_trouble_ = receiver.error();
    return fmt::format("Could not save workbook: {}; changes will be retried", receiver.error());
  }
  generation_ = *generation;
  await(std::move(*receiver), PendingSave{*generation, current});
  return std::nullopt;
}

std::optional<std::string> WorkbookPersistence::retry_load_if_due(Document& doc,
                                                                  bool screenshot_only) {
  const bool in_flight = receiver_.has_value() || !std::holds_alternative<PendingIdle>(pending_);
  if (screenshot_only || !loaded_ || in_flight ||
      !persistence_retry_wait_over(failure_stamp_, zarn::ui::clock::now())) {
    return std::nullopt;
  }
  // The file's sheets join the running document when they arrive, as at a start with history.
  if (auto started = start_load(doc.heads()); !started) return std::move(started.error());
  return std::string(kLoadingWorkbookStatus);
}

bool WorkbookPersistence::save_possible(const Heads& heads) const {
  if (save_blocked_ || heads == too_large_heads_) return false;
  return heads != saved_heads_ || file_replaced_;
}

std::optional<std::string> WorkbookPersistence::why_unsaveable(const Heads& heads) const {
  const auto lower_first = [](std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
  };
  if (save_blocked_) return lower_first(blocked_status_);
  if (heads == too_large_heads_) {
    return fmt::format("the workbook can no longer be saved: {}", too_large_reason_);
  }
  return std::nullopt;
}

void WorkbookPersistence::check_file_before_close() {
  // Only a file this process read or wrote can have been replaced; with none, a file there now
  // is another workbook that this process never joined.
  if (!loaded_ || save_blocked_ || !file_seen_) return;
  const auto path = workbook_file_path_for_job();
  if (!path) return;
  if (workbook_file_identity(*path) != file_seen_) file_replaced_ = true;
}

void WorkbookPersistence::mark_ready(const std::optional<Heads>& merged_heads,
                                     const Heads& current_heads) {
  const std::optional<Heads> preload = std::exchange(preload_heads_, std::nullopt);
  saved_heads_ = saved_heads_when_ready(merged_heads, preload, current_heads);
  loaded_ = true;
}

}  // namespace quillo
