/*
 * Builds ActionSpecs and the handlers they invoke. Each handler is a shared const std::function,
 * so copied specs call one callable. derive_input pairs an input description with a handler that
 * looks that input up by name in the arguments. The constructor derives the policy from the
 * operation kind and stops the process on a null handler. The builder setters change the spec in
 * place and return it for chaining.
 */
#include "runtime/actions/action_spec.h"

#include <utility>

#include "runtime/actions/fatal.h"

namespace zarn::actions {

std::string_view operation_kind_name(OperationKind kind) {
  switch (kind) {
    case OperationKind::Document:
      return "Document";
    case OperationKind::Effect:
      return "Effect";
    case OperationKind::View:
      return "View";
  }
  // This is reached only for a value outside the three named enumerators, such as one cast from an
  // integer, and it falls back to "Document".
  return "Document";
}

ActionPolicy policy_for(OperationKind kind) {
  ActionPolicy policy;
  // Document sets only mutates_document, Effect sets only leaves_process, and View sets neither.
  // Execution and returns keep their defaults, Immediate and Nothing.
  policy.mutates_document = kind == OperationKind::Document;
  policy.leaves_process = kind == OperationKind::Effect;
  return policy;
}

ActionHandler make_handler(ActionHandlerFn fn) {
  return std::make_shared<const ActionHandlerFn>(std::move(fn));
}

ActionHandler constant_handler(EncodedAction action) {
  // The action is moved into the lambda once. Because the capture is const, each invocation
  // returns a copy of it.
  return make_handler([action = std::move(action)](const ActionArgs&) { return action; });
}

DerivedInput derive_input(InputDescriptor descriptor, TextHandlerFn text_handler,
                          std::string hint) {
  // The name is copied here rather than moved because the handler's capture below moves it
  // afterwards.
  ActionInput input{descriptor.name, std::move(descriptor.label), std::move(hint)};
  auto handler = make_handler(
      [name = std::move(descriptor.name), fn = std::move(text_handler)](const ActionArgs& args) {
        // A missing input reads as the empty text, so text_handler runs on every invocation.
        return fn(args.text(name).value_or(std::string_view{}));
      });
  return {std::move(input), std::move(handler)};
}

EncodedAction enforce_operation_type(EncodedAction action, std::string_view operation_type) {
  // Only the kind is replaced; the payload is left as the handler made it.
  if (action.kind != operation_type) action.kind = std::string(operation_type);
  return action;
}

ActionSpec::ActionSpec(std::string id, std::string title, OperationKind kind, ActionHandler handler,
                       std::optional<ActionInput> input)
    : id_(std::move(id)),
      title_(std::move(title)),
      input_(std::move(input)),
      handler_(std::move(handler)),
      kind_(kind),
      policy_(policy_for(kind)) {
  // A null handler would be dereferenced by invoke, so construction stops the process instead.
  if (!handler_) fatal_stop("an ActionSpec has a handler");
}

ActionSpec& ActionSpec::destructive() {
  destructive_ = true;
  return *this;
}

ActionSpec& ActionSpec::execution(Execution value) {
  // Changing execution or returns leaves mutates_document and leaves_process as the kind set them.
  policy_.execution = value;
  return *this;
}

ActionSpec& ActionSpec::returns(Returns value) {
  policy_.returns = value;
  return *this;
}

ActionSpec& ActionSpec::confirm(bool value) {
  confirm_ = value;
  return *this;
}

ActionSpec& ActionSpec::document_action(std::uint8_t value) {
  document_action_ = value;
  return *this;
}

}  // namespace zarn::actions
