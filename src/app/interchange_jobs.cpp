/*
 * Holds the shell's imports and exports in flight: the chooser request, the worker receiver with
 * the generation of its running job, a cancelled generation and one staged result. A job's result
 * passes from take_answer, which drops results of another generation or a cancelled one, to stage,
 * and from there to take_staged for its commit. await must be called before take_answer can see
 * any result. drop_staged removes an export's temporary file wherever a staged result is replaced,
 * cancelled or outlives the object.
 */
#include "app/interchange_jobs.h"

#include <chrono>
#include <thread>
#include <type_traits>
#include <utility>

#include "interchange/worker/interchange_worker.h"

namespace quillo {
namespace {

// A staged export that is replaced or dropped loses its temporary file.
void drop_staged(StagedInterchange& staged) {
  // Only an export owns a temporary file; a staged import is simply released. Resetting to
  // monostate makes a second call do nothing.
  if (const auto* exported = std::get_if<StagedExport>(&staged)) {
    remove_temporary_file(exported->temporary);
  }
  staged = std::monostate{};
}

std::uint64_t staged_generation(const StagedInterchange& staged) {
  return std::visit(
      [](const auto& s) -> std::uint64_t {
        // Nothing staged counts as generation 0.
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>) {
          return 0;
        } else {
          return s.generation;
        }
      },
      staged);
}

}  // namespace

std::expected<std::string, std::string> InterchangeJobs::start(
    const zarn::crdt::Document& doc, InterchangeDirection direction, InterchangeFormat format,
    std::filesystem::path path, std::size_t active_sheet, Currency currency) {
  return start_interchange_job(state_, doc, direction, format, std::move(path), active_sheet,
                               currency);
}

InterchangeJobs::~InterchangeJobs() {
  chooser_.reset();
  drop_staged(staged_);
  // Without a receiver no job is running, so there is nothing to wait for.
  if (!state_.receiver) return;
  const auto deadline = std::chrono::steady_clock::now() + kExitWait;
  while (true) {
    auto received = state_.receiver->try_receive();
    if (auto* result = std::get_if<InterchangeResult>(&received)) {
      discard_interchange_outcome(result->outcome);
      return;
    }
    if (std::holds_alternative<zarn::base::Disconnected>(received) ||
        std::chrono::steady_clock::now() >= deadline) {
      return;
    }
    // Polls every 5 ms until a result, a disconnect or the deadline arrives. Only a received
    // result is discarded, so a job still running at the deadline is not waited for any longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void InterchangeJobs::await(InterchangeReceiver receiver, std::uint64_t generation) {
  state_.receiver.emplace(std::move(receiver));
  state_.running_job = generation;
}

void InterchangeJobs::cancel_pending() {
  chooser_.reset();
  chooser_for_lifecycle_ = false;
  drop_staged(staged_);
  // The cancelled generation is set only while a job is running; otherwise any earlier cancelled
  // generation is kept.
  if (state_.running_job) cancelled_ = state_.running_job;
}

std::optional<ChooserTaken> InterchangeJobs::take_chooser_answer() {
  if (!chooser_) return std::nullopt;
  auto received = chooser_->receiver.try_receive();
  // While the chooser has not answered, it stays open and its lifecycle flag is kept.
  if (std::holds_alternative<zarn::base::Waiting>(received)) return std::nullopt;
  // Any other reception ends the request: the chooser is cleared and its flag reset, so each
  // answer is taken once.
  const ChooserRequest request = std::move(*chooser_);
  chooser_.reset();
  const bool for_lifecycle = std::exchange(chooser_for_lifecycle_, false);
  if (std::holds_alternative<zarn::base::Disconnected>(received)) {
    return ChooserTaken{ChooserDisconnected{}, for_lifecycle};
  }
  auto& answer = std::get<zarn::ui::portal::PickAnswer>(received);
  if (auto* chosen = std::get_if<zarn::ui::portal::Chosen>(&answer)) {
    return ChooserTaken{ChooserChose{request.direction, request.format, std::move(chosen->path)},
                        for_lifecycle};
  }
  if (std::holds_alternative<zarn::ui::portal::Cancelled>(answer)) {
    return ChooserTaken{ChooserCancelled{}, for_lifecycle};
  }
  return ChooserTaken{ChooserFailed{std::get<zarn::ui::portal::Failed>(answer).message},
                      for_lifecycle};
}

std::optional<JobAnswer> InterchangeJobs::take_answer() {
  if (!state_.receiver) return std::nullopt;
  auto received = state_.receiver->try_receive();
  // Any reception other than Waiting ends the wait, and the receiver is reset, so each job answers
  // only once.
  if (std::holds_alternative<zarn::base::Waiting>(received)) return std::nullopt;
  state_.receiver.reset();
  if (std::holds_alternative<zarn::base::Disconnected>(received)) {
    state_.running_job.reset();
    return WorkerDisconnected{};
  }
  InterchangeResult result = std::move(std::get<InterchangeResult>(received));
  const auto running = std::exchange(state_.running_job, std::nullopt);
  // The running job is cleared either way. A result for a generation other than the running one,
  // such as 6 while 7 runs, is discarded.
  if (!running || *running != result.generation) {
    discard_interchange_outcome(result.outcome);
    return std::nullopt;
  }
  // A result whose generation was cancelled is discarded, and the cancel mark is cleared with it.
  if (cancelled_ == result.generation) {
    cancelled_.reset();
    discard_interchange_outcome(result.outcome);
    return std::nullopt;
  }
  return result;
}

void InterchangeJobs::stage(InterchangeResult result) {
  drop_staged(staged_);
  // Only ExportWritten and ImportRead outcomes are kept. Any other outcome leaves nothing staged
  // once the old result has been dropped.
  if (auto* written = std::get_if<ExportWritten>(&result.outcome)) {
    staged_ = StagedExport{result.format, result.generation, std::move(written->temporary),
                           std::move(written->destination)};
  } else if (auto* read = std::get_if<ImportRead>(&result.outcome)) {
    staged_ = StagedImport{result.format, result.generation, std::move(read->snapshots),
                           std::move(read->source)};
  }
}

std::optional<StagedOutcome> InterchangeJobs::take_staged() {
  // The exchange empties the slot before any check, so a staged result is handed out or dropped
  // exactly once.
  StagedInterchange staged = std::exchange(staged_, std::monostate{});
  if (std::holds_alternative<std::monostate>(staged)) return std::nullopt;
  if (cancelled_ == staged_generation(staged)) {
    cancelled_.reset();
    drop_staged(staged);
    return std::nullopt;
  }
  if (auto* exported = std::get_if<StagedExport>(&staged)) {
    return StagedOutcome{exported->format, ExportWritten{std::move(exported->temporary),
                                                         std::move(exported->destination)}};
  }
  auto& imported = std::get<StagedImport>(staged);
  return StagedOutcome{imported.format,
                       ImportRead{std::move(imported.snapshots), std::move(imported.source)}};
}

}  // namespace quillo
