#pragma once
// The road of an edit into the workbook document: encode the action, tell the toolkit, and
// let the framework's executor apply it as one change. Also the decoders of "quillo.action"
// and "quillo.operation" payloads.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "actions/action_types.h"
#include "actions/action_validation.h"
#include "runtime/actions/crdt_document_access.h"
#include "runtime/actions/context.h"
#include "runtime/actions/registry.h"
#include "runtime/actions/typed_action.h"
#include "runtime/crdt/document.h"

namespace quillo {

using QuilloActionRegistry = zarn::actions::ActionRegistry<zarn::crdt::Document>;
using ActionObject = zarn::actions::TypedAction<zarn::crdt::Document>;

// Held by the application object; empty at construction.
struct TypedDispatchState {
  // Heads from before the first action dispatched since the toolkit last took them.
  std::optional<std::vector<zarn::crdt::ChangeHash>> first_heads;
};

// A QuilloAction as the framework's action object: lent by the dispatch, owned when decoded.
class QuilloActionObject final : public ActionObject {
 public:
  explicit QuilloActionObject(const QuilloAction& lent) : action_(&lent) {}
  explicit QuilloActionObject(QuilloAction&& owned) : owned_(std::move(owned)), action_(&*owned_) {}
  QuilloActionObject(const QuilloActionObject&) = delete;
  QuilloActionObject& operator=(const QuilloActionObject&) = delete;

  const QuilloAction& action() const { return *action_; }

  std::string debug_text() const override;
  ActionCheck apply(zarn::crdt::Document& document) override;
  bool is_transient() const override;

 private:
  std::optional<QuilloAction> owned_;
  const QuilloAction* action_;
};

// Every shell edit goes through here; a refusal changes nothing and is dropped.
void dispatch_quillo_action(TypedDispatchState& state, zarn::crdt::Document& document,
                            const QuilloAction& action);
// The same, for callers that must know about a refusal.
ActionCheck quillo_action_invocation(TypedDispatchState& state, zarn::crdt::Document& document,
                                     const QuilloAction& action);
ActionCheck dispatch_typed_action(TypedDispatchState& state, zarn::crdt::Document& document,
                                  std::string_view kind, const QuilloAction& action,
                                  zarn::actions::ActionContext context);

// Registers the decoder of "quillo.action", replacing an earlier one.
void register_quillo_action_namespace(QuilloActionRegistry& registry);
void register_action_decoder(QuilloActionRegistry& registry, std::string_view kind);
// An owned action object, or a Decode error carrying `kind` and the reader's message.
QuilloActionRegistry::Decoded decode_quillo_action_payload(std::string_view kind,
                                                           std::span<const std::uint8_t> bytes);

// The payload was of another kind; its bytes were not read.
struct ForeignOperation {
  friend bool operator==(ForeignOperation, ForeignOperation) = default;
};
// A decoded operation, or the reader's message.
using OperationDecoding = std::variant<ForeignOperation, QuilloOperation, std::string>;
OperationDecoding decode_quillo_operation(std::string_view kind,
                                          std::span<const std::uint8_t> bytes);

}  // namespace quillo
