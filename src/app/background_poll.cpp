// The per-frame poll: the one place where background work meets the running document.

#include <fmt/format.h>

#include <expected>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/poll_steps.h"
#include "app/sample_workbook.h"
#include "model/locale.h"
#include "persist/persistence_schedule.h"
#include "persist/persistence_workers.h"
#include "runtime/ui/clock.h"

namespace quillo {

void start_workbook_load(QuilloApp& app, zarn::crdt::Document& doc) {
  if (app.screenshot_only) {
    build_sample_workbook(app, doc, std::nullopt);
    return;
  }
  Heads heads = doc.heads();
  const auto started = [&]() -> std::expected<void, std::string> {
    const auto generation = next_persistence_generation(app.persistence_generation);
    if (!generation) return std::unexpected(generation.error());
    auto path = workbook_file_path_for_job();
    if (!path) return std::unexpected(path.error());
    auto receiver = start_workbook_load_worker(*path, *generation);
    if (!receiver) return std::unexpected(receiver.error());
    app.persistence_generation = *generation;
    app.persistence_receiver.emplace(std::move(*receiver));
    app.pending_persistence = PendingLoad{*generation};
    app.preload_heads = std::move(heads);
    app.loading_workbook_path = std::move(*path);
    app.status = "Loading workbook…";
    return {};
  }();
  if (!started) {
    app.status = fmt::format("Could not start workbook load: {}", started.error());
    app.persistence_failure_stamp = zarn::ui::clock::now();
    build_sample_workbook(app, doc, std::nullopt);
  }
}

void QuilloApp::poll_background_work(zarn::ui::state::State& state) {
  Document& doc = state.doc();
  if (!loaded) {
    user_locale = load_user_locale();
    if (!load_started) {
      load_started = true;
      start_workbook_load(*this, doc);
    }
    poll_persistence_workers(doc);
    if (!loaded) return;
  }
  start_queued_interchange(*this, doc);
  poll_interchange_results(*this, doc);
  poll_persistence_workers(doc);
  refresh_after_change(doc);
  update_status_summary(zarn::ui::clock::now());
  start_workbook_save(doc);
}

}  // namespace quillo
