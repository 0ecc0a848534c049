/*
 * Wraps a QuilloAction as the framework's action object and routes every edit through
 * dispatch_typed_action. That function checks the action's texts, notes the document heads from
 * before the change, has the executor apply the object with a context, and reports the change to
 * bound_dispatch when a typed-action hook is active. TypedDispatchState.first_heads is written
 * only while it is empty, so it keeps the earliest heads until another party clears it. The
 * decoders run the other way, turning payload bytes into an owned action object or an operation.
 */
#include "actions/typed_dispatch.h"

#include <utility>

#include "actions/action_apply.h"
#include "actions/action_context.h"
#include "actions/action_debug.h"
#include "actions/action_json.h"
#include "actions/action_json_reader.h"
#include "runtime/actions/executor.h"
#include "runtime/base/bound_dispatch.h"

namespace quillo {

namespace bound_dispatch = zarn::base::bound_dispatch;
using zarn::actions::ActionError;
using zarn::crdt::Document;

std::string QuilloActionObject::debug_text() const {
  return quillo::debug_text(*action_);
}

ActionCheck QuilloActionObject::apply(Document& document) {
  return apply_quillo_action(*action_, document);
}

// The transient flag is not stored on the object; it is recomputed from the held action on each
// call.
bool QuilloActionObject::is_transient() const {
  return quillo_action_third_operation(*action_);
}

// The ActionCheck is discarded, so callers of this entry point cannot tell an applied edit from a
// refused one.
void dispatch_quillo_action(TypedDispatchState& state, Document& document,
                            const QuilloAction& action) {
  (void)quillo_action_invocation(state, document, action);
}

ActionCheck quillo_action_invocation(TypedDispatchState& state, Document& document,
                                     const QuilloAction& action) {
  // The kind is always kActionKind, and the context comes from describing the action itself.
  return dispatch_typed_action(state, document, kActionKind, action,
                               describe_quillo_action(action));
}

ActionCheck dispatch_typed_action(TypedDispatchState& state, Document& document,
                                  std::string_view kind, const QuilloAction& action,
                                  zarn::actions::ActionContext context) {
  // The action is applied as it is: no one outside this process takes its encoded form, which
  // for an import is megabytes of JSON. Only the encoder's refusal of a text that is not UTF-8
  // is kept, with the encoder's own message.
  if (!action_texts_are_utf8(action)) {
    // The encoder runs only when some text is not UTF-8, so valid actions never pay for encoding.
    // If the encoder accepts the action anyway, the bytes are thrown away and the apply goes on.
    if (auto encoded = encode_action_payload(std::string(kind), action); !encoded) {
      return std::unexpected(std::move(encoded.error()));
    }
  }

  // When this returns heads, they replace document.heads() as the before-state and are later
  // passed, with the new heads, to report_typed_action.
  const auto followed = bound_dispatch::typed_action_before(document);
  auto heads_before = followed ? *followed : document.heads();
  // The object only points at `action`, so `action` must stay alive until apply_with_context
  // returns.
  QuilloActionObject object(action);

  auto receipt = zarn::actions::apply_with_context(document, object, context);
  // A refusal returns before the report and before first_heads is touched, so a failed edit leaves
  // the state as it was.
  if (!receipt) return std::unexpected(std::move(receipt.error()));

  if (followed) bound_dispatch::report_typed_action(document, *followed, document.heads());
  // The oldest heads since the toolkit last took them win.
  if (!state.first_heads) state.first_heads = std::move(heads_before);
  return {};
}

void register_quillo_action_namespace(QuilloActionRegistry& registry) {
  register_action_decoder(registry, kActionKind);
}

void register_action_decoder(QuilloActionRegistry& registry, std::string_view kind) {
  registry.register_decoder(
      std::string(kind), [decoder_kind = std::string(kind)](std::span<const std::uint8_t> bytes) {
        return decode_quillo_action_payload(decoder_kind, bytes);
      });
}

QuilloActionRegistry::Decoded decode_quillo_action_payload(std::string_view kind,
                                                           std::span<const std::uint8_t> bytes) {
  auto action = read_quillo_action(bytes);
  // A reader failure becomes a Decode error carrying the kind and the reader's message; on success
  // the object owns the action.
  if (!action)
    return std::unexpected(ActionError::decode(std::string(kind), action.error().message));
  return std::make_unique<QuilloActionObject>(std::move(*action));
}

OperationDecoding decode_quillo_operation(std::string_view kind,
                                          std::span<const std::uint8_t> bytes) {
  // Payloads of another kind return ForeignOperation without their bytes being read.
  if (kind != kOperationKind) return ForeignOperation{};
  auto operation = read_quillo_operation(bytes);
  if (!operation) return std::move(operation.error().message);
  return std::move(*operation);
}

}  // namespace quillo
