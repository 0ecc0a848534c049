// Routing of imports and exports on the UI thread: starting jobs, the chooser's answer, the
// worker's result, and a staged result once the operation lifecycle confirms it.

#include <fmt/format.h>

#include <string>
#include <utility>
#include <variant>

#include "app/app.h"
#include "interchange/worker/interchange_worker.h"
#include "model/path_display.h"

namespace quillo {
namespace {

// Every failed start or apply is shown with this one prefix.
std::string operation_failed(std::string_view error) {
  return fmt::format("Spreadsheet operation failed: {}", error);
}

}  // namespace

// An error outcome is returned as it is. An export is published from its temporary file to its
// destination by finish_export. An import is applied as new sheets and answered with its cell
// count and how many formulas came in as values or as text.
std::expected<std::string, std::string> QuilloApp::apply_interchange(Document& doc,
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
  std::uint64_t kept_as_values = 0;
  std::uint64_t kept_as_text = 0;
  // The counts are summed over all grids. For example, two grids keeping 1 and 2 formulas as
  // values give "; 3 formulas were kept as their values".
  for (const ImportedGrid& grid : read.snapshots) {
    kept_as_values += grid.formulas_kept_as_values;
    kept_as_text += grid.formulas_kept_as_text;
  }
  const auto cells = apply_imported_sheets(doc, read.snapshots);
  if (!cells) return std::unexpected(cells.error());
  std::string status = fmt::format("Imported {} cells from .{} {}", *cells, extension,
                                   path_file_name_display(read.source));
  if (kept_as_values == 1) {
    status += "; 1 formula was kept as its value";
  } else if (kept_as_values > 1) {
    status += fmt::format("; {} formulas were kept as their values", kept_as_values);
  }
  if (kept_as_text == 1) {
    status += "; 1 formula without a saved value was kept as text";
  } else if (kept_as_text > 1) {
    status += fmt::format("; {} formulas without a saved value were kept as text", kept_as_text);
  }
  return status;
}

void QuilloApp::start_queued_interchange(Document& doc) {
  const auto request = operations_.start_queued_interchange();
  if (!request) return;
  // A queued request without a path starts with an empty path. A failed start is shown, and it
  // ends the operation with that status.
  if (auto started = start_interchange_job(doc, request->direction, request->format,
                                           std::filesystem::path(request->path.value_or("")));
      !started) {
    status_.show(operation_failed(started.error()));
    operations_.finish_io(status_.message());
  }
}

void QuilloApp::take_chooser_answer(Document& doc) {
  auto taken = interchange_.take_chooser_answer();
  if (!taken) return;
  // A chooser opened from the menu or a direct run never ends the awaited operation.
  const bool owned = taken->for_lifecycle;
  auto& answer = taken->answer;
  if (std::holds_alternative<ChooserDisconnected>(answer)) {
    status_.show("File chooser disconnected before returning a selection");
    if (owned) operations_.fail("quillo.portal_disconnected", status_.message(), true);
  } else if (auto* chosen = std::get_if<ChooserChose>(&answer)) {
    // A chosen file starts its job whether or not the lifecycle owns the chooser. Only an owned
    // chooser's failure to start ends the operation.
    if (auto started =
            start_interchange_job(doc, chosen->direction, chosen->format, std::move(chosen->path));
        !started) {
      status_.show(operation_failed(started.error()));
      if (owned) operations_.finish_io(started.error());
    }
  } else if (std::holds_alternative<ChooserCancelled>(answer)) {
    // A cancelled choice ends only an owned operation and shows no status.
    if (owned) operations_.cancel("spreadsheet file selection was cancelled");
  } else {
    const auto& failed = std::get<ChooserFailed>(answer);
    status_.show(fmt::format("File chooser unavailable: {}", failed.message));
    if (owned) operations_.fail("quillo.portal_failed", failed.message, false);
  }
}

void QuilloApp::take_interchange_answer(Document& doc) {
  auto answer = interchange_.take_answer();
  if (!answer) return;
  // A lost worker ends the operation whether or not one is awaited.
  if (std::holds_alternative<WorkerDisconnected>(*answer)) {
    status_.show("Spreadsheet worker disconnected");
    operations_.finish_io(status_.message());
    return;
  }
  InterchangeResult result = std::move(std::get<InterchangeResult>(*answer));
  // With no awaited operation, the result is applied at once and its status shown.
  if (!operations_.awaiting()) {
    auto applied = apply_interchange(doc, result.format, std::move(result.outcome));
    status_.show(applied ? std::move(*applied) : operation_failed(applied.error()));
    return;
  }
  // The operation lifecycle commits the result once the host confirms it.
  if (auto* error = std::get_if<std::string>(&result.outcome)) {
    status_.show(fmt::format("Spreadsheet .{} operation failed: {}",
                             interchange_extension(result.format), *error));
    operations_.finish_io(status_.message());
    return;
  }
  // The outcome's kind is read here because staging moves the result away.
  const bool exported = std::holds_alternative<ExportWritten>(result.outcome);
  interchange_.stage(std::move(result));
  status_.show(exported ? "Spreadsheet export is ready to save"
                        : "Spreadsheet import is ready to apply");
}

// Runs only once take_confirmation answers true and a result is staged. Success ends the operation
// with no error; failure ends it with the error text.
void QuilloApp::commit_staged_interchange(Document& doc) {
  if (!operations_.take_confirmation()) return;
  auto staged = interchange_.take_staged();
  if (!staged) return;
  auto applied = apply_interchange(doc, staged->format, std::move(staged->outcome));
  if (applied) {
    status_.show(std::move(*applied));
    operations_.finish_io(std::nullopt);
  } else {
    status_.show(operation_failed(applied.error()));
    operations_.finish_io(applied.error());
  }
}

// This order lets one pass start a chosen job, stage a finished result and commit it when a
// confirmation is already waiting.
void QuilloApp::poll_interchange_results(Document& doc) {
  take_chooser_answer(doc);
  take_interchange_answer(doc);
  commit_staged_interchange(doc);
}

// The job runs on the projection's active sheet and currency. On success the job's status is
// shown; on failure nothing is shown here, so callers show the error.
std::expected<void, std::string> QuilloApp::start_interchange_job(Document& doc,
                                                                  InterchangeDirection direction,
                                                                  InterchangeFormat format,
                                                                  std::filesystem::path path) {
  auto started = interchange_.start(doc, direction, format, std::move(path),
                                    projection_.active_sheet(), projection_.currency());
  if (!started) return std::unexpected(std::move(started.error()));
  status_.show(std::move(*started));
  return {};
}

}  // namespace quillo
