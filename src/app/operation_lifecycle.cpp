#include "app/operation_lifecycle.h"

namespace quillo {

namespace ops = zarn::ui::operation;

void OperationLifecycle::queue(OperationId id, QuilloOperation operation) {
  // A second queue replaces the first queued operation.
  queued_.emplace(id, std::move(operation));
}

std::optional<InterchangeRequest> OperationLifecycle::start_queued_interchange() {
  if (!queued_) return std::nullopt;
  auto request = interchange_request(queued_->second);
  // A queued operation that isn't an import or export stays queued.
  if (!request) return std::nullopt;
  await(queued_->first);
  queued_.reset();
  return request;
}

void OperationLifecycle::await(OperationId id) {
  awaiting_ = true;
  running_id_ = id;
}

void OperationLifecycle::finish_io(std::optional<std::string> error) {
  // Only the first ending call after await records an outcome; later ones do nothing.
  if (!std::exchange(awaiting_, false)) return;
  confirm_requested_ = false;
  if (error) {
    outcome_ = ops::FailedWith{running_id_, "quillo.io_failed", std::move(*error), false};
  } else {
    outcome_ = ops::Succeeded{running_id_};
  }
}

void OperationLifecycle::fail(std::string code, std::string message, bool disconnected) {
  if (!std::exchange(awaiting_, false)) return;
  outcome_ = ops::FailedWith{running_id_, std::move(code), std::move(message), disconnected};
}

void OperationLifecycle::cancel(std::string message) {
  if (!std::exchange(awaiting_, false)) return;
  outcome_ = ops::CancelledWith{running_id_, std::move(message)};
}

void OperationLifecycle::confirm(OperationId id) {
  confirm_requested_ = true;
  confirmed_id_ = id;
}

bool OperationLifecycle::take_confirmation() {
  if (!std::exchange(confirm_requested_, false)) return false;
  // The flag is cleared even when the confirmed id is not the running one.
  return awaiting_ && confirmed_id_ == running_id_;
}

bool OperationLifecycle::cancellable(OperationId id) const {
  return (queued_ && queued_->first == id) || (awaiting_ && running_id_ == id);
}

void OperationLifecycle::cancel_by_host(OperationId id, std::string message) {
  if (queued_ && queued_->first == id) queued_.reset();
  // Unlike cancel, this records the outcome and clears awaiting whether or not `id` was awaited.
  awaiting_ = false;
  confirm_requested_ = false;
  outcome_ = ops::CancelledWith{id, std::move(message)};
}

std::optional<OperationLifecycle::OperationOutcome> OperationLifecycle::take(OperationId id) {
  if (outcome_ && std::visit([](const auto& o) { return o.id; }, *outcome_) == id) {
    return std::exchange(outcome_, std::nullopt);
  }
  // Asking for an awaited id that has no outcome yet records a confirmation instead.
  if (awaiting_ && running_id_ == id) confirm(id);
  return std::nullopt;
}

}  // namespace quillo
