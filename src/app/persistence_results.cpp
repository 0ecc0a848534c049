// Taking the workbook load and save workers' results, and starting saves.

#include <fmt/format.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/app.h"
#include "app/sample_workbook.h"
#include "doc/doc_sheets.h"
#include "interchange/export/sheets_for_export.h"
#include "persist/persistence_schedule.h"
#include "persist/persistence_workers.h"
#include "persist/unreadable_workbook.h"
#include "runtime/ui/clock.h"

namespace quillo {
namespace {

// Each failure records its time as well as its text; take_save_outcome uses that stamp to announce
// the next good save, and start_workbook_save passes it to workbook_save_due.
void note_failure(QuilloApp& app, std::string status) {
  app.status = std::move(status);
  app.persistence_failure_stamp = zarn::ui::clock::now();
}

// A saved workbook that was read but could not be taken in must not be replaced by the next
// save: it is moved aside first, and when even that fails no save is made at all.
void set_aside_saved_workbook(QuilloApp& app) {
  // Without the path that was loaded there is nothing to move aside, so saves are blocked.
  if (!app.loading_workbook_path) {
    app.workbook_save_blocked = true;
    return;
  }
  if (!set_aside_unreadable_workbook(*app.loading_workbook_path, app.persistence_generation)) {
    app.workbook_save_blocked = true;
  }
}

void take_loaded_workbook(QuilloApp& app, zarn::crdt::Document& doc, LoadedWorkbook loaded) {
  // A document with no heads has no history of its own, so it can take the saved history whole by
  // merging.
  if (doc.heads().empty()) {
    if (auto merged = doc.merge(loaded.document); !merged) {
      note_failure(app, fmt::format("Saved workbook could not be merged: {}", merged.error().message));
      set_aside_saved_workbook(app);
      build_sample_workbook(app, doc, std::nullopt);
      return;
    }
    // After a successful merge, build_sample_workbook is given the loaded heads; on every other
    // path it gets none.
    build_sample_workbook(app, doc, loaded.heads);
    return;
  }
  // The running document already has a history of its own: the saved sheets join it as
  // imported sheets instead.
  const auto snapshots = snapshot_all_sheets(loaded.document, 0,
                                             doc_sheet_count(loaded.document),
                                             app.active_style_byte());
  // The snapshots cover every sheet of the loaded document, from index 0 to its sheet count, and
  // join the running document as imported sheets.
  if (auto imported = app.apply_imported_sheets(doc, snapshots); !imported) {
    note_failure(app, fmt::format("Could not import saved workbook: {}", imported.error()));
    set_aside_saved_workbook(app);
  }
  // The heads are recorded after the import attempt, whether or not it succeeded.
  app.preload_heads = doc.heads();
  build_sample_workbook(app, doc, std::nullopt);
}

void take_load_outcome(QuilloApp& app, zarn::crdt::Document& doc, LoadOutcome outcome) {
  // Each of the three outcomes ends in build_sample_workbook, directly or through
  // take_loaded_workbook, so a load always leads to a workbook.
  if (auto* failure = std::get_if<LoadFailure>(&outcome)) {
    note_failure(app, fmt::format("Could not load saved workbook: {}", failure->message));
    // The worker could not move the file aside, so it still stands where saves go.
    if (!failure->set_aside) app.workbook_save_blocked = true;
    build_sample_workbook(app, doc, std::nullopt);
  } else if (std::holds_alternative<NoWorkbookFile>(outcome)) {
    build_sample_workbook(app, doc, std::nullopt);
  } else {
    take_loaded_workbook(app, doc, std::move(std::get<LoadedWorkbook>(outcome)));
  }
}

void take_save_outcome(QuilloApp& app, PersistenceResult::Saved saved) {
  // A failed save leaves saved_heads as they were, so the unsaved changes still show against them
  // when the next save is considered.
  if (!saved.result) {
    note_failure(app,
                 fmt::format("Could not save workbook: {}; changes will be retried",
                             saved.result.error()));
    return;
  }
  // std::exchange clears the stamp and yields its old value, so "Workbook saved" appears only when
  // a failure came before. A failure followed by a good save shows it; two good saves in a row
  // show nothing.
  app.saved_heads = std::move(saved.heads);
  // Only a recovery is announced; an ordinary save is silent.
  if (std::exchange(app.persistence_failure_stamp, std::nullopt)) app.status = "Workbook saved";
}

}  // namespace

void QuilloApp::poll_persistence_workers(Document& doc) {
  // No receiver means no worker job is awaiting an answer.
  if (!persistence_receiver) return;
  auto received = persistence_receiver->try_receive();
  // While the worker has not answered, the receiver is kept for a later poll; once it answers or
  // disconnects, the receiver is dropped so that job is read at most once.
  if (std::holds_alternative<zarn::ui::Waiting>(received)) return;
  persistence_receiver.reset();
  // A disconnected worker ends the job with no result; if the workbook was still loading, the
  // sample workbook is built so that loading still ends.
  if (std::holds_alternative<zarn::ui::Disconnected>(received)) {
    note_failure(*this, std::string(persistence_disconnected_status(pending_persistence)));
    pending_persistence = PendingIdle{};
    if (!loaded) build_sample_workbook(*this, doc, std::nullopt);
    return;
  }
  PersistenceResult result = std::move(std::get<PersistenceResult>(received));
  // NothingPending returns with nothing changed. A result from another generation is noted as a
  // failure with a stamp, but one of another kind or heads only sets the status. Both of these
  // clear the pending job.
  switch (match_persistence_result(pending_persistence, result)) {
    case ResultMatch::NothingPending:
      return;
    case ResultMatch::OtherGeneration:
      pending_persistence = PendingIdle{};
      note_failure(*this,
                   "Discarded a stale workbook persistence result; changes will be retried");
      if (!loaded) build_sample_workbook(*this, doc, std::nullopt);
      return;
    case ResultMatch::OtherKindOrHeads:
      pending_persistence = PendingIdle{};
      status = "Discarded a stale workbook persistence result";
      // Nothing else is pending now, so a load that never answered must still end.
      if (!loaded) build_sample_workbook(*this, doc, std::nullopt);
      return;
    case ResultMatch::Matches:
      break;
  }
  pending_persistence = PendingIdle{};
  // A Loaded message goes to the load path, and every other message type is taken as a save
  // result.
  std::visit(
      [&](auto&& message) {
        using T = std::decay_t<decltype(message)>;
        if constexpr (std::is_same_v<T, PersistenceResult::Loaded>) {
          take_load_outcome(*this, doc, std::move(message.result));
        } else {
          take_save_outcome(*this, std::move(message));
        }
      },
      std::move(result.message));
}

void QuilloApp::start_workbook_save(Document& doc) {
  if (workbook_save_blocked) return;
  const Heads current = doc.heads();
  // A job counts as in flight while a receiver is held or the pending state is anything but idle.
  const bool in_flight =
      persistence_receiver.has_value() || !std::holds_alternative<PendingIdle>(pending_persistence);
  if (!workbook_save_due({.screenshot_only = screenshot_only,
                          .workbook_ready = loaded,
                          .job_in_flight = in_flight,
                          .current_heads = current,
                          .saved_heads = saved_heads,
                          .failure_stamp = persistence_failure_stamp,
                          .now = zarn::ui::clock::now()})) {
    return;
  }
  const auto generation = next_persistence_generation(persistence_generation);
  // receiver starts out as an error holding the generation's error text; when the generation
  // succeeds, both branches below replace that error, so any failed step reaches the single report
  // after them.
  std::expected<PersistenceReceiver, std::string> receiver =
      std::unexpected(generation ? std::string() : generation.error());
  Heads heads;
  if (generation) {
    if (auto path = workbook_file_path_for_job()) {
      // The worker is given a fork rather than the document itself, with the heads read at the
      // fork; those heads go into PendingSave for match_persistence_result to compare.
      zarn::crdt::Document fork = doc.fork();
      heads = doc.heads();
      receiver = start_workbook_save_worker(std::move(*path), std::move(fork), heads, *generation);
    } else {
      receiver = std::unexpected(path.error());
    }
  }
  if (!receiver) {
    note_failure(*this, fmt::format("Could not save workbook: {}; changes will be retried",
                                    receiver.error()));
    return;
  }
  // The generation advances only after the worker has started, so a failed start leaves it
  // unchanged.
  persistence_generation = *generation;
  persistence_receiver.emplace(std::move(*receiver));
  pending_persistence = PendingSave{*generation, std::move(heads)};
}

}  // namespace quillo
