#pragma once
// Applies one action object to a document as exactly one committed change.
//
// The document type is the caller's. The executor reaches it only through DocumentAccess, whose
// default forwards to these members:
//   std::expected<void, std::string> commit_pending();          // seal earlier uncommitted work
//   std::expected<void, std::string> commit_change(std::string_view message);  // one change
//   void roll_back();                                           // drop uncommitted operations
//   Heads heads() const;                                        // any copyable value
// A document library with other names specialises DocumentAccess instead.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/actions/action_error.h"
#include "runtime/actions/context.h"
#include "runtime/actions/encoded_action.h"
#include "runtime/actions/transport.h"
#include "runtime/actions/typed_action.h"

namespace zarn::actions {

template <class Document>
struct DocumentAccess {
  static std::expected<void, std::string> commit_pending(Document& document) {
    return document.commit_pending();
  }
  static std::expected<void, std::string> commit_change(Document& document,
                                                        const ActionContext& context) {
    return document.commit_change(std::string_view(context.label));
  }
  static void roll_back(Document& document) { document.roll_back(); }
  static auto heads(const Document& document) { return document.heads(); }
};

template <class Document>
using HeadsOf = decltype(DocumentAccess<Document>::heads(std::declval<const Document&>()));

template <class Heads>
struct DispatchReceipt {
  Heads heads_before;
  Heads heads_after;
};

// Seals pending work, applies `action` and commits its writes as one change. A refusal from
// apply, or a document error, rolls the uncommitted writes back and is returned.
template <class Document>
std::expected<DispatchReceipt<HeadsOf<Document>>, ActionError> apply_with_context(
    Document& document, TypedAction<Document>& action, const ActionContext& context) {
  using Access = DocumentAccess<Document>;
  if (auto sealed = Access::commit_pending(document); !sealed) {
    return std::unexpected(ActionError::document(std::move(sealed.error())));
  }
  auto before = Access::heads(document);
  if (auto applied = action.apply(document); !applied) {
    Access::roll_back(document);
    return std::unexpected(std::move(applied.error()));
  }
  if (auto committed = Access::commit_change(document, context); !committed) {
    Access::roll_back(document);
    return std::unexpected(ActionError::document(std::move(committed.error())));
  }
  auto after = Access::heads(document);
  return DispatchReceipt<HeadsOf<Document>>{std::move(before), std::move(after)};
}

// apply_with_context, then publishes the encoded action on `transport` (unless the action is
// transient); nothing is published after a refusal.
template <class Document>
std::expected<DispatchReceipt<HeadsOf<Document>>, ActionError> dispatch_by_with_context(
    Document& document, TypedAction<Document>& action, EncodedAction encoded,
    ActionTransport& transport, std::span<const std::uint8_t> actor, ActionContext context) {
  auto receipt = apply_with_context(document, action, context);
  if (!receipt) return receipt;
  if (!action.is_transient()) {
    transport.deliver({std::move(encoded), Bytes(actor.begin(), actor.end()), std::move(context)});
  }
  return receipt;
}

}  // namespace zarn::actions
