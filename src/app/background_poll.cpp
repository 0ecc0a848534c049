// The per-frame poll: the one place where background work meets the running document.

#include <fmt/format.h>

#include <utility>

#include "app/app.h"
#include "app/sample_workbook.h"
#include "doc/doc_sheets.h"
#include "interchange/export/sheets_for_export.h"
#include "model/locale.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/state.h"

namespace quillo {

void QuilloApp::start_workbook_load(Document& doc) {
  if (screenshot_only_) {
    persistence_.skip_load();
    build_sample_workbook(*this, doc, std::nullopt);
    return;
  }
  if (auto started = persistence_.start_load(doc.heads()); !started) {
    status_.show(std::move(started.error()));
    build_sample_workbook(*this, doc, std::nullopt);
    return;
  }
  status_.show("Loading workbook…");
}

void QuilloApp::finish_workbook_load(Document& doc, LoadEnded ended) {
  if (ended.saved_to_import) {
    const Document& saved = *ended.saved_to_import;
    const auto snapshots =
        snapshot_all_sheets(saved, 0, doc_sheet_count(saved), active_style_byte());
    if (auto imported = apply_imported_sheets(doc, snapshots); !imported) {
      std::string status = fmt::format("Could not import saved workbook: {}", imported.error());
      persistence_.stamp_failure();
      if (auto moved = persistence_.set_aside_saved_workbook()) {
        status += fmt::format("; it was moved to {}", moved->string());
      }
      status_.show(std::move(status));
    }
    persistence_.set_preload_heads(doc.heads());
  }
  build_sample_workbook(*this, doc, ended.merged_heads);
}

void QuilloApp::poll_persistence_workers(Document& doc) {
  PersistenceStep step = persistence_.poll(doc);
  if (step.status) status_.show(std::move(*step.status));
  if (step.load_ended) finish_workbook_load(doc, std::move(*step.load_ended));
}

void QuilloApp::start_workbook_save(Document& doc) {
  if (auto failed = persistence_.start_save_if_due(doc, screenshot_only_)) {
    status_.show(std::move(*failed));
  }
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
  start_queued_interchange(doc);
  carry_out_pending_reveal(doc);
  poll_interchange_results(doc);
  poll_persistence_workers(doc);
  refresh_after_change(doc);
  update_status_summary(zarn::ui::clock::now());
  start_workbook_save(doc);
}

bool QuilloApp::background_work_pending(const zarn::ui::state::State& state) const {
  if (persistence_.has_receiver()) return true;
  if (screenshot_only_ || !persistence_.loaded() || persistence_.save_blocked()) return false;
  return state.doc().heads() != persistence_.saved_heads();
}

}  // namespace quillo
