/*
 * Starts one import or export at a time from the UI thread. start_interchange_job checks
 * InterchangeJobState and draws the next generation. It then has interchange_job_sheets read from
 * the document what an export needs. start_interchange_worker moves that, together with the
 * sending end of a one-shot channel, onto a new worker thread. The receiving end and the running
 * generation are then stored in the state.
 */
#include "interchange/worker/interchange_start.h"

#include <limits>

#include <fmt/format.h>

#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "interchange/export/sheets_for_export.h"
#include "interchange/worker/interchange_worker.h"
#include "runtime/base/named_thread.h"

namespace quillo {

std::expected<InterchangeReceiver, std::string> start_interchange_worker(
    std::filesystem::path path, std::vector<SheetContents> sheets, std::uint64_t generation,
    InterchangeDirection direction, InterchangeFormat format) {
  auto channel = zarn::base::one_shot_channel<InterchangeResult>();
  InterchangeJob job{
      std::move(channel.sender), std::move(path), std::move(sheets), generation, direction, format};
  auto started = zarn::base::start_worker_thread(
      std::string(kInterchangeThreadName),
      [job = std::move(job)]() mutable { run_interchange_job(std::move(job)); });
  if (!started) {
    // On failure the receiver is not handed out, and the error text carries the thread error.
    return std::unexpected(fmt::format("could not start spreadsheet worker: {}", started.error()));
  }
  return std::move(channel.receiver);
}

std::vector<SheetContents> interchange_job_sheets(const zarn::crdt::Document& doc,
                                                  InterchangeDirection direction,
                                                  InterchangeFormat format,
                                                  std::size_t active_sheet, Currency active_style) {
  if (direction == InterchangeDirection::Import) return {};
  const std::size_t count = doc_sheet_count(doc);
  if (format == InterchangeFormat::Csv) {
    std::vector<SheetContents> sheets;
    // An active index at or past the sheet count gives an empty list, which write_export then
    // reports as having no active sheet to export.
    if (active_sheet < count) sheets.push_back(doc_read_sheet(doc, active_sheet, active_style));
    return sheets;
  }
  // Every sheet from index 0 up to count, for the multi-sheet formats.
  return read_sheets_for_export(doc, 0, count, active_style);
}

std::expected<std::string, std::string> start_interchange_job(
    InterchangeJobState& state, const zarn::crdt::Document& doc, InterchangeDirection direction,
    InterchangeFormat format, std::filesystem::path path, std::size_t active_sheet,
    Currency active_style) {
  // Either field marks a job in flight; both are set together below.
  if (state.receiver || state.running_job) {
    return std::unexpected(std::string("a spreadsheet import or export is already in progress"));
  }
  // Checked before the increment, so ++ can never wrap to 0 and hand out a generation that was
  // already used.
  if (state.operation_generation == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(
        std::string("spreadsheet operation generation is exhausted; restart Quillo"));
  }
  const std::uint64_t generation = ++state.operation_generation;
  // Sheets are read from the document here, on the calling thread; the worker receives only the
  // returned vector.
  auto receiver = start_interchange_worker(
      std::move(path), interchange_job_sheets(doc, direction, format, active_sheet, active_style),
      generation, direction, format);
  if (!receiver) return std::unexpected(std::move(receiver.error()));
  state.receiver = std::move(*receiver);
  state.running_job = generation;
  // For an ODS export the status reads "Exporting .ods…".
  return fmt::format("{} .{}…",
                     direction == InterchangeDirection::Import ? "Importing" : "Exporting",
                     interchange_extension(format));
}

}  // namespace quillo
