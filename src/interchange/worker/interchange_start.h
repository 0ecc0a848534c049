#pragma once
// Starting an import or export on the UI thread: one job at a time, each under a fresh
// operation generation, on the worker thread "quillo-interchange".

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/sheet_contents.h"
#include "interchange/worker/interchange_job.h"
#include "model/currency.h"

namespace zarn::crdt {
class Document;
}

namespace quillo {

inline constexpr std::string_view kInterchangeThreadName = "quillo-interchange";

// The application's share of the interchange: the generation counter, which only grows, and
// the job in flight.
struct InterchangeJobState {
  std::uint64_t operation_generation = 0;
  std::optional<InterchangeReceiver> receiver;
  std::optional<std::uint64_t> running_job;
};

// Runs the job on a new worker thread and returns the receiving end of its channel.
std::expected<InterchangeReceiver, std::string> start_interchange_worker(
    std::filesystem::path path, std::vector<SheetContents> sheets, std::uint64_t generation,
    InterchangeDirection direction, InterchangeFormat format);

// What an export job carries: the active sheet for CSV (none when there is no such sheet),
// every sheet in order for XLSX and ODS; nothing for an import.
std::vector<SheetContents> interchange_job_sheets(const zarn::crdt::Document& doc,
                                                  InterchangeDirection direction,
                                                  InterchangeFormat format,
                                                  std::size_t active_sheet, Currency active_style);

// Refuses while a job is in flight, draws the next generation (used up even when the start
// fails), reads the sheets and starts the worker. On success the state holds the receiver and
// the running generation, and the returned text is the status to show.
std::expected<std::string, std::string> start_interchange_job(
    InterchangeJobState& state, const zarn::crdt::Document& doc, InterchangeDirection direction,
    InterchangeFormat format, std::filesystem::path path, std::size_t active_sheet,
    Currency active_style);

}  // namespace quillo
