/*
 * Carries out what the command palette queued on the widget. Registered action kinds are decoded
 * and dispatched against the document through a local transport, with the document's actor as
 * sender. Failures go back to the widget through invocation_refused. Any other kind becomes an
 * operation with a fresh id. A pending operation stays in running_ until take_results finds its
 * outcome.
 */
#include "runtime/host/invocations.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "runtime/actions/crdt_document_access.h"
#include "runtime/actions/transport.h"
#include "runtime/crdt/document.h"

namespace zarn::ui::host {

void InvocationRunner::run_pending(widget::Widget& widget, state::State& state) {
  // Bounded: an invocation that queues another runs on the next frame.
  for (int i = 0; i < 16; ++i) {
    auto invocation = widget.take_pending_invocation();
    if (!invocation) return;
    run(*invocation, widget, state);
  }
}

void InvocationRunner::run(const widget::command_palette::Invocation& invocation,
                           widget::Widget& widget, state::State& state) {
  auto encoded = invocation.encoded_action();
  // An invocation with no encoded action is dropped without a report.
  if (!encoded) return;
  if (app_.action_registry().contains(encoded->kind)) {
    const std::string& what = invocation.entry.title;
    auto action = app_.action_registry().decode(*encoded);
    if (!action) {
      widget.invocation_refused(what, action.error());
      return;
    }
    crdt::Document& doc = state.doc();
    const auto& actor = doc.actor();
    actions::LocalTransport transport;
    // A refusal leaves the document as it was; the palette has closed, so the widget reports it.
    auto done = actions::dispatch_by_with_context(doc, **action, std::move(*encoded), transport,
                                                  actions::Bytes(actor.begin(), actor.end()),
                                                  actions::ActionContext(what));
    if (!done) widget.invocation_refused(what, done.error());
    return;
  }
  // Without an action, the entry runs as a View operation.
  operation::Invocation op{.kind = invocation.entry.action
                                       ? invocation.entry.action->operation_kind()
                                       : operation::OperationKind::View,
                           .type = std::move(encoded->kind),
                           .payload = std::move(encoded->payload)};
  // Ids count up from 1 per runner, with 0 as the first part.
  const operation::OperationId id{0, next_id_++};
  auto begun = widget.begin_operation(op, id, state);
  if (std::holds_alternative<operation::Pending>(begun)) {
    running_.push_back(id);
  } else if (std::holds_alternative<operation::NotHandled>(begun)) {
    (void)widget.run_operation(op, state);
  }
}

bool InvocationRunner::take_results(widget::Widget& widget) {
  const auto before = running_.size();
  // Each id whose result is available is dropped; the answer is true when at least one was.
  std::erase_if(running_, [&](const operation::OperationId& id) {
    return widget.take_operation_result(id, false).has_value();
  });
  return running_.size() != before;
}

}  // namespace zarn::ui::host
