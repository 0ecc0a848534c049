// The per-frame poll: the one place where background work meets the running document.

#include <fmt/format.h>

#include <new>
#include <utility>

#include "app/app.h"
#include "app/sample_workbook.h"
#include "app/status_summary.h"
#include "doc/doc_sheets.h"
#include "model/locale.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/state.h"

namespace quillo {

void QuilloApp::start_workbook_load(Document& doc) {
  if (screenshot_only_) {
    persistence_.skip_load();
    build_sample_workbook(ready_parts(), doc, std::nullopt);
    return;
  }
  if (auto started = persistence_.start_load(doc.heads()); !started) {
    status_.show(std::move(started.error()));
    build_sample_workbook(ready_parts(), doc, std::nullopt);
    return;
  }
  status_.show(std::string(kLoadingWorkbookStatus));
}

void QuilloApp::finish_workbook_load(Document& doc, LoadEnded ended) {
  status_.withdraw(kLoadingWorkbookStatus);
  if (ended.saved_to_import) {
    // The workbook's own file joins whole, as sheets copied in the document: it is never held
    // to the limits of an import, and a file that could be read is never set aside.
    if (const auto last = doc_append_sheets_from(doc, *ended.saved_to_import)) {
      doc.commit();
      projection_.set_active_sheet(*last);
      refresh_after_change(doc);
    }
    persistence_.set_preload_heads(doc.heads());
  }
  build_sample_workbook(ready_parts(), doc, ended.merged_heads);
}

void QuilloApp::poll_persistence_workers(Document& doc) {
  const bool had_history = !doc.heads().empty();
  try {
    PersistenceStep step = persistence_.poll(doc);
    // A waiting close says what it waits for in their place: the pill never flickers to them.
    if (step.status) status_.show(close_waits_ ? close_wait_status() : std::move(*step.status));
    if (step.load_ended) finish_workbook_load(doc, std::move(*step.load_ended));
  } catch (const std::bad_alloc&) {
    open_without_saved_workbook(doc, had_history);
  }
}

void QuilloApp::open_without_saved_workbook(Document& doc, bool had_history) {
  // What a half-done merge or copy left is dropped: an empty document starts afresh, and a
  // running one loses only the uncommitted writes of the copy. The file stays as it is and no
  // save may replace it, or the next start would find it gone.
  if (had_history) {
    doc.rollback();
  } else {
    doc = Document();
  }
  persistence_.block_saves(
      "Could not load saved workbook: not enough memory to open the workbook; changes will not "
      "be saved");
  persistence_.stamp_failure();
  status_.show(persistence_.blocked_status());
  if (!persistence_.loaded()) build_sample_workbook(ready_parts(), doc, std::nullopt);
}

void QuilloApp::refresh_in_memory(Document& doc) {
  try {
    refresh_after_change(doc);
  } catch (const std::bad_alloc&) {
    // The document is whole; only its view could not be rebuilt, so saves go on.
    persistence_.stamp_failure();
    status_.show("Not enough memory to recalculate the workbook; the view may be out of date");
  }
}

void QuilloApp::start_workbook_save(Document& doc) {
  if (persistence_.save_blocked()) {
    remind_changes_not_saved(doc);
    return;
  }
  if (auto failed = persistence_.start_save_if_due(doc, screenshot_only_)) {
    status_.show(std::move(*failed));
  }
}

void QuilloApp::remind_changes_not_saved(Document& doc) {
  // Once the first word of it has faded, each new edit says again that it will not be kept.
  Heads heads = doc.heads();
  const auto now = zarn::ui::clock::now();
  if (!blocked_announced_) {
    blocked_announced_ = true;
    status_.announce(persistence_.blocked_status(), now);
  } else if (heads == persistence_.saved_heads() || heads == reminded_heads_) {
    return;
  } else if (!status_.bubble().is_visible(now)) {
    status_.announce(persistence_.blocked_status(), now);
  }
  reminded_heads_ = std::move(heads);
}

void QuilloApp::poll_background_work(zarn::ui::state::State& state) {
  Document& doc = state.doc();
  if (!persistence_.loaded()) {
    projection_.set_user_locale(load_user_locale());
    if (!persistence_.load_started()) start_workbook_load(doc);
    poll_persistence_workers(doc);
    if (!persistence_.loaded()) return;
    if (!held_keys_.empty()) {
      refresh_after_change(doc);
      run_held_keys(doc);
    }
  }
  finish_paste(doc);
  start_queued_interchange(doc);
  carry_out_pending_reveal(doc);
  poll_interchange_results(doc);
  poll_persistence_workers(doc);
  refresh_in_memory(doc);
  update_status_summary(status_, grid_, projection_, zarn::ui::clock::now());
  start_workbook_save(doc);
  // Whatever else was said meanwhile, a waiting close keeps saying what it waits for.
  if (close_waits_) status_.show(close_wait_status());
}

bool QuilloApp::background_work_pending(const zarn::ui::state::State& state) const {
  if (persistence_.has_receiver()) return true;
  if (screenshot_only_) return false;
  // Keys typed while loading are written once the load has answered, then saved.
  if (!persistence_.loaded()) return persistence_.load_started();
  // An import or export under way ends first; once a close began, so does a chooser still open,
  // whose file may already be picked.
  if (interchange_.has_receiver() || interchange_.running_job()) return true;
  if (closing_ && interchange_.chooser_open()) return true;
  return persistence_.save_possible(state.doc().heads());
}

void QuilloApp::close_requested(zarn::ui::state::State& state) {
  closing_ = true;
  persistence_.check_file_before_close();
  if (!background_work_pending(state)) return;
  close_waits_ = true;
  const auto now = zarn::ui::clock::now();
  status_.announce(close_wait_status(), now);
  // Held, not faded: the wait may last as long as its cause does.
  status_.pin(now);
}

std::string QuilloApp::close_wait_status() const {
  const auto& trouble = persistence_.save_trouble();
  if (!trouble) return "Saving…";
  return fmt::format("Saving… {}; close again to quit without saving", *trouble);
}

std::optional<std::string> QuilloApp::unsaved_changes(const zarn::ui::state::State& state) const {
  if (screenshot_only_) return std::nullopt;
  if (!persistence_.loaded()) {
    if (held_keys_.empty() && state.doc().heads().empty()) return std::nullopt;
    return std::string("changes were not saved: the workbook was still loading");
  }
  if (state.doc().heads() == persistence_.saved_heads()) return std::nullopt;
  if (auto why = persistence_.why_unsaveable(state.doc().heads())) {
    return fmt::format("changes were not saved: {}", *why);
  }
  if (const auto& trouble = persistence_.save_trouble()) {
    return fmt::format("changes were not saved: {}", *trouble);
  }
  return std::string("changes were not saved: the close was cut short before the save ended");
}

}  // namespace quillo
