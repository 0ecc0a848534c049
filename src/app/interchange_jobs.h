#pragma once
// The shell's imports and exports in flight: the file chooser's open request, the one job the
// worker runs under its operation generation, a cancelled generation whose result is dropped,
// and a finished result staged until the operation lifecycle commits it.
//
// Stale and cancelled results end here; what a result means for the workbook is the caller's.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "interchange/worker/interchange_chooser.h"
#include "interchange/worker/interchange_job.h"
#include "interchange/worker/interchange_start.h"
#include "model/currency.h"
#include "runtime/crdt/document.h"

namespace quillo {

struct ChooserDisconnected {};
struct ChooserChose {
  InterchangeDirection direction = InterchangeDirection::Import;
  InterchangeFormat format = InterchangeFormat::Csv;
  std::filesystem::path path;
};
struct ChooserCancelled {};
struct ChooserFailed {
  std::string message;
};
using ChooserAnswer =
    std::variant<ChooserDisconnected, ChooserChose, ChooserCancelled, ChooserFailed>;

// An answer, and whether the chooser was opened for the operation lifecycle: only such an
// answer may end the operation the lifecycle awaits.
struct ChooserTaken {
  ChooserAnswer answer;
  bool for_lifecycle = false;
};

struct WorkerDisconnected {};
using JobAnswer = std::variant<WorkerDisconnected, InterchangeResult>;

// A staged result taken for its commit.
struct StagedOutcome {
  InterchangeFormat format = InterchangeFormat::Csv;
  InterchangeOutcome outcome;
};

class InterchangeJobs {
 public:
  InterchangeJobs() = default;
  InterchangeJobs(const InterchangeJobs&) = delete;
  InterchangeJobs& operator=(const InterchangeJobs&) = delete;
  // Nothing of an export outlives the program: a staged export's temporary file is removed,
  // and a job still running is waited for (at most kExitWait) and its result dropped with its
  // temporary file, which would otherwise stay hidden beside the destination for ever.
  ~InterchangeJobs();
  static constexpr std::chrono::seconds kExitWait{10};

  std::uint64_t operation_generation() const { return state_.operation_generation; }
  const std::optional<std::uint64_t>& running_job() const { return state_.running_job; }
  bool has_receiver() const { return state_.receiver.has_value(); }
  const std::optional<std::uint64_t>& cancelled_generation() const { return cancelled_; }
  const StagedInterchange& staged() const { return staged_; }
  bool chooser_open() const { return chooser_.has_value(); }
  // A chooser, a job, or a staged result is in the way of another import or export.
  bool busy() const {
    return chooser_ || state_.receiver || state_.running_job ||
           !std::holds_alternative<std::monostate>(staged_);
  }

  // Refused while a job is in flight; on success answers the status naming the job.
  std::expected<std::string, std::string> start(const zarn::crdt::Document& doc,
                                                InterchangeDirection direction,
                                                InterchangeFormat format,
                                                std::filesystem::path path,
                                                std::size_t active_sheet, Currency currency);
  // Waits for `receiver` to answer the job of `generation`.
  void await(InterchangeReceiver receiver, std::uint64_t generation);
  // Opens the file chooser for a job unless one is open; answers the status to show.
  std::optional<std::string> open_chooser(InterchangeDirection direction, InterchangeFormat format,
                                          std::optional<std::string_view> sheet_name) {
    auto status = open_interchange_chooser(chooser_, direction, format, sheet_name);
    if (status) chooser_for_lifecycle_ = false;
    return status;
  }
  // Waits for the chooser's answer; the request names the job it is for.
  void await_chooser(ChooserRequest request, bool for_lifecycle = false) {
    chooser_.emplace(std::move(request));
    chooser_for_lifecycle_ = for_lifecycle;
  }
  // The open chooser's answer will end the operation the lifecycle awaits.
  void claim_chooser_for_lifecycle() { chooser_for_lifecycle_ = chooser_.has_value(); }
  // The result of this generation, when it arrives, is dropped.
  void cancel_generation(std::optional<std::uint64_t> generation) { cancelled_ = generation; }

  // Drops whatever the operation being cancelled holds: the open chooser (its answer is never
  // read), the staged result (an export's temporary file removed) and, through the cancelled
  // generation, the result of the job in flight.
  void cancel_pending();

  // The chooser's answer, if it has come.
  std::optional<ChooserTaken> take_chooser_answer();
  // The worker's answer for the job in flight, if it has come; results of another generation
  // and of a cancelled one are dropped here.
  std::optional<JobAnswer> take_answer();

  // Keeps a finished job until it is committed or dropped; a result it replaces is dropped.
  void stage(InterchangeResult result);
  // The staged result; none when nothing is staged or it was cancelled (and dropped).
  std::optional<StagedOutcome> take_staged();

 private:
  InterchangeJobState state_;
  std::optional<ChooserRequest> chooser_;
  bool chooser_for_lifecycle_ = false;
  std::optional<std::uint64_t> cancelled_;
  StagedInterchange staged_;
};

}  // namespace quillo
