#pragma once
// The one operation the host may have running at a time: the operation queued until the next
// frame starts it, the awaited operation and its outcome, the host's confirmation that lets a
// staged result be committed, and a reveal that the next frame carries out.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "actions/action_types.h"
#include "interchange/worker/interchange_job.h"
#include "runtime/ui/operation.h"

namespace quillo {

using PendingReveal = std::variant<QuilloOperation::RevealSheet, QuilloOperation::RevealCell>;

class OperationLifecycle {
 public:
  using OperationId = zarn::ui::operation::OperationId;
  using OperationOutcome = zarn::ui::operation::OperationOutcome;

  // Queues an operation for the next frame to start.
  void queue(OperationId id, QuilloOperation operation);
  const std::optional<std::pair<OperationId, QuilloOperation>>& queued() const { return queued_; }
  // Takes the queued operation when it is an import or export, and awaits its outcome.
  std::optional<InterchangeRequest> start_queued_interchange();

  // The operation whose outcome is awaited, if any.
  bool awaiting() const { return awaiting_; }
  const OperationId& running_id() const { return running_id_; }
  void await(OperationId id);

  // Ends the awaited operation; nothing when none is awaited.
  void finish_io(std::optional<std::string> error);
  void fail(std::string code, std::string message, bool disconnected);
  void cancel(std::string message);
  const std::optional<OperationOutcome>& outcome() const { return outcome_; }

  // The host confirms the operation's staged result.
  void confirm(OperationId id);
  // True once, when the awaited operation has been confirmed since the last call.
  bool take_confirmation();

  // An import or export is queued, awaited, or its outcome waits to be taken: no other one may
  // start until the host has taken that outcome.
  bool holds_io() const { return queued_.has_value() || awaiting_ || outcome_.has_value(); }
  // The host's cancel reaches `id` when it is queued, or awaited.
  bool cancellable(OperationId id) const;
  // Ends the queued or awaited operation `id` with a cancelled outcome.
  void cancel_by_host(OperationId id, std::string message);
  // The stored outcome when it is `id`'s; otherwise, while `id` is awaited, a confirmation of
  // its staged result for the next frame to commit.
  std::optional<OperationOutcome> take(OperationId id);

  const std::optional<PendingReveal>& pending_reveal() const { return pending_reveal_; }
  void reveal_next_frame(PendingReveal reveal) { pending_reveal_ = std::move(reveal); }
  std::optional<PendingReveal> take_pending_reveal() {
    return std::exchange(pending_reveal_, std::nullopt);
  }

 private:
  std::optional<std::pair<OperationId, QuilloOperation>> queued_;
  bool awaiting_ = false;
  OperationId running_id_;
  bool confirm_requested_ = false;
  OperationId confirmed_id_;
  std::optional<OperationOutcome> outcome_;
  std::optional<PendingReveal> pending_reveal_;
};

}  // namespace quillo
