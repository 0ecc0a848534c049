// Routing of imports and exports on the UI thread: starting jobs, the chooser's answer, the
// worker's result, and staging a result until the operation lifecycle confirms it.

#include <fmt/format.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/app.h"
#include "app/poll_steps.h"
#include "interchange/worker/interchange_start.h"
#include "interchange/worker/interchange_worker.h"
#include "model/path_display.h"

namespace quillo {
namespace {

namespace ops = zarn::ui::operation;

std::string operation_failed(std::string_view error) {
  return fmt::format("Spreadsheet operation failed: {}", error);
}

// Publishes an export or applies an import; answers the status announcing it.
std::expected<std::string, std::string> apply_interchange(QuilloApp& app,
                                                          zarn::crdt::Document& doc,
                                                          InterchangeFormat format,
                                                          InterchangeOutcome outcome) {
  const std::string_view extension = interchange_extension(format);
  if (auto* error = std::get_if<std::string>(&outcome)) return std::unexpected(std::move(*error));
  if (auto* written = std::get_if<ExportWritten>(&outcome)) {
    if (auto published = finish_export(written->temporary, written->destination); !published) {
      return std::unexpected(published.error());
    }
    return fmt::format("Exported .{} to {}", extension,
                       path_file_name_display(written->destination));
  }
  auto& read = std::get<ImportRead>(outcome);
  const auto cells = app.apply_imported_sheets(doc, read.snapshots);
  if (!cells) return std::unexpected(cells.error());
  return fmt::format("Imported {} cells from .{} {}", *cells, extension,
                     path_file_name_display(read.source));
}

void start_chosen_job(QuilloApp& app, zarn::crdt::Document& doc, InterchangeDirection direction,
                      InterchangeFormat format, std::filesystem::path path) {
  if (auto started = app.start_interchange_job(doc, direction, format, std::move(path));
      !started) {
    app.status = operation_failed(started.error());
    app.report_io_outcome(started.error());
  }
}

void take_chooser_answer(QuilloApp& app, zarn::crdt::Document& doc) {
  if (!app.chooser_request) return;
  auto received = app.chooser_request->receiver.try_receive();
  if (std::holds_alternative<zarn::ui::Waiting>(received)) return;
  const ChooserRequest request = std::move(*app.chooser_request);
  app.chooser_request.reset();
  if (std::holds_alternative<zarn::ui::Disconnected>(received)) {
    app.status = "File chooser disconnected before returning a selection";
    if (std::exchange(app.awaiting_operation, false)) {
      app.operation_outcome =
          ops::FailedWith{app.running_operation_id, "quillo.portal_disconnected", app.status,
                                true};
    }
    return;
  }
  auto& answer = std::get<zarn::ui::portal::PickAnswer>(received);
  if (auto* chosen = std::get_if<zarn::ui::portal::Chosen>(&answer)) {
    start_chosen_job(app, doc, request.direction, request.format, std::move(chosen->path));
  } else if (std::holds_alternative<zarn::ui::portal::Cancelled>(answer)) {
    if (std::exchange(app.awaiting_operation, false)) {
      app.operation_outcome = ops::CancelledWith{app.running_operation_id,
                                                       "spreadsheet file selection was cancelled"};
    }
  } else {
    const auto& failed = std::get<zarn::ui::portal::Failed>(answer);
    app.status = fmt::format("File chooser unavailable: {}", failed.message);
    if (std::exchange(app.awaiting_operation, false)) {
      app.operation_outcome = ops::FailedWith{app.running_operation_id,
                                                    "quillo.portal_failed", failed.message, false};
    }
  }
}

// A staged export that is replaced or dropped loses its temporary file.
void drop_staged(StagedInterchange& staged) {
  if (const auto* exported = std::get_if<StagedExport>(&staged)) {
    remove_temporary_file(exported->temporary);
  }
  staged = std::monostate{};
}

void stage_result(QuilloApp& app, InterchangeResult result) {
  const std::string_view extension = interchange_extension(result.format);
  if (auto* error = std::get_if<std::string>(&result.outcome)) {
    app.status = fmt::format("Spreadsheet .{} operation failed: {}", extension, *error);
    app.report_io_outcome(app.status);
    return;
  }
  drop_staged(app.staged_interchange);
  if (auto* written = std::get_if<ExportWritten>(&result.outcome)) {
    app.staged_interchange = StagedExport{result.format, result.generation,
                                          std::move(written->temporary),
                                          std::move(written->destination)};
    app.status = "Spreadsheet export is ready to save";
  } else {
    auto& read = std::get<ImportRead>(result.outcome);
    app.staged_interchange =
        StagedImport{result.format, result.generation, std::move(read.snapshots),
                     std::move(read.source)};
    app.status = "Spreadsheet import is ready to apply";
  }
}

void take_interchange_result(QuilloApp& app, zarn::crdt::Document& doc) {
  if (!app.interchange_receiver) return;
  auto received = app.interchange_receiver->try_receive();
  if (std::holds_alternative<zarn::ui::Waiting>(received)) return;
  app.interchange_receiver.reset();
  if (std::holds_alternative<zarn::ui::Disconnected>(received)) {
    app.running_job.reset();
    app.status = "Spreadsheet worker disconnected";
    app.report_io_outcome(app.status);
    return;
  }
  InterchangeResult result = std::move(std::get<InterchangeResult>(received));
  const auto running = std::exchange(app.running_job, std::nullopt);
  if (!running || *running != result.generation) {
    discard_interchange_outcome(result.outcome);
    return;
  }
  if (app.cancelled_generation == result.generation) {
    app.cancelled_generation.reset();
    discard_interchange_outcome(result.outcome);
    return;
  }
  if (app.awaiting_operation) {
    stage_result(app, std::move(result));
    return;
  }
  auto applied = apply_interchange(app, doc, result.format, std::move(result.outcome));
  app.status = applied ? std::move(*applied) : operation_failed(applied.error());
}

void commit_staged_interchange(QuilloApp& app, zarn::crdt::Document& doc) {
  if (!std::exchange(app.confirm_requested, false)) return;
  if (!app.awaiting_operation || app.confirmed_operation_id != app.running_operation_id) return;
  StagedInterchange staged = std::exchange(app.staged_interchange, std::monostate{});
  if (std::holds_alternative<std::monostate>(staged)) return;
  const std::uint64_t generation =
      std::visit(
          [](const auto& s) -> std::uint64_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>) {
              return 0;
            } else {
              return s.generation;
            }
          },
          staged);
  if (app.cancelled_generation == generation) {
    app.cancelled_generation.reset();
    drop_staged(staged);
    return;
  }
  InterchangeFormat format = InterchangeFormat::Csv;
  InterchangeOutcome outcome;
  if (auto* exported = std::get_if<StagedExport>(&staged)) {
    format = exported->format;
    outcome = ExportWritten{std::move(exported->temporary), std::move(exported->destination)};
  } else {
    auto& imported = std::get<StagedImport>(staged);
    format = imported.format;
    outcome = ImportRead{std::move(imported.snapshots), std::move(imported.source)};
  }
  auto applied = apply_interchange(app, doc, format, std::move(outcome));
  if (applied) {
    app.status = std::move(*applied);
    app.report_io_outcome(std::nullopt);
  } else {
    app.status = operation_failed(applied.error());
    app.report_io_outcome(applied.error());
  }
}

}  // namespace

void start_queued_interchange(QuilloApp& app, zarn::crdt::Document& doc) {
  if (!app.queued_operation) return;
  const auto request = interchange_request(app.queued_operation->second);
  if (!request) return;
  const ops::OperationId id = app.queued_operation->first;
  app.queued_operation.reset();
  app.awaiting_operation = true;
  app.running_operation_id = id;
  if (auto started = app.start_interchange_job(doc, request->direction, request->format,
                                               std::filesystem::path(request->path.value_or("")));
      !started) {
    app.status = operation_failed(started.error());
    app.report_io_outcome(app.status);
  }
}

void poll_interchange_results(QuilloApp& app, zarn::crdt::Document& doc) {
  take_chooser_answer(app, doc);
  take_interchange_result(app, doc);
  commit_staged_interchange(app, doc);
}

std::expected<void, std::string> QuilloApp::start_interchange_job(Document& doc,
                                                                  InterchangeDirection direction,
                                                                  InterchangeFormat format,
                                                                  std::filesystem::path path) {
  InterchangeJobState state{operation_generation, std::move(interchange_receiver), running_job};
  auto started = quillo::start_interchange_job(state, doc, direction, format, std::move(path),
                                               active_sheet, active_style_byte());
  operation_generation = state.operation_generation;
  interchange_receiver = std::move(state.receiver);
  running_job = state.running_job;
  if (!started) return std::unexpected(std::move(started.error()));
  status = std::move(*started);
  return {};
}

void QuilloApp::report_io_outcome(std::optional<std::string> error) {
  if (!std::exchange(awaiting_operation, false)) return;
  confirm_requested = false;
  if (error) {
    operation_outcome =
        ops::FailedWith{running_operation_id, "quillo.io_failed", std::move(*error), false};
  } else {
    operation_outcome = ops::Succeeded{running_operation_id};
  }
}

}  // namespace quillo
