#pragma once
// An ActionSpec: what a resource offers, with an optional text input and the handler
// that turns the caller's arguments into an encoded action.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/actions/encoded_action.h"
#include "runtime/actions/params.h"

namespace zarn::actions {

// Document: edits the document; Effect: reaches outside the process (files); View: navigation.
enum class OperationKind : std::uint8_t { Document, Effect, View };

// "Document", "Effect" or "View".
std::string_view operation_kind_name(OperationKind kind);

// How a client runs the ActionSpec: at once, or as work that finishes later.
enum class Execution : std::uint8_t { Immediate, Deferred };
// What a client should expect back: nothing, or an outcome it reports when the work ends.
enum class Returns : std::uint8_t { Nothing, Outcome };

// Derived from the operation kind when an ActionSpec is made; execution and returns may be changed.
struct ActionPolicy {
  bool mutates_document = false;
  bool leaves_process = false;
  Execution execution = Execution::Immediate;
  Returns returns = Returns::Nothing;
  friend bool operator==(const ActionPolicy&, const ActionPolicy&) = default;
};

ActionPolicy policy_for(OperationKind kind);

struct ActionInput {
  std::string name;
  std::string label;
  std::string hint;  // placeholder text
  friend bool operator==(const ActionInput&, const ActionInput&) = default;
};

// Name and label of an input before a hint and handler are attached.
struct InputDescriptor {
  std::string name;
  std::string label;
};

using ActionHandlerFn = std::function<EncodedAction(const ActionArgs&)>;
// Shared: copies of an ActionSpec (and of the flattened list) call the same handler.
using ActionHandler = std::shared_ptr<const ActionHandlerFn>;
// A handler of one text input; the input's absence reads as the empty text.
using TextHandlerFn = std::function<EncodedAction(std::string_view)>;

ActionHandler make_handler(ActionHandlerFn fn);
// A handler that answers a copy of `action` whatever the arguments.
ActionHandler constant_handler(EncodedAction action);

struct DerivedInput {
  ActionInput input;
  ActionHandler handler;
};

// The input of an ActionSpec from its descriptor and hint, with a handler that reads that input's
// text from the arguments and passes it to `text_handler`.
DerivedInput derive_input(InputDescriptor descriptor, TextHandlerFn text_handler, std::string hint);

// Hands an operation back under `operation_type`, so a handler can never answer another kind.
EncodedAction enforce_operation_type(EncodedAction action, std::string_view operation_type);

class ActionSpec {
 public:
  ActionSpec(std::string id, std::string title, OperationKind kind, ActionHandler handler,
             std::optional<ActionInput> input = std::nullopt);

  // Builder marks; each returns the ActionSpec so calls chain.
  ActionSpec& destructive();
  ActionSpec& execution(Execution value);
  ActionSpec& returns(Returns value);
  ActionSpec& confirm(bool value);
  ActionSpec& document_action(std::uint8_t value);

  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  const std::optional<ActionInput>& input() const { return input_; }
  OperationKind operation_kind() const { return kind_; }
  const ActionPolicy& policy() const { return policy_; }
  bool is_destructive() const { return destructive_; }
  // Asks a client to confirm before invoking.
  bool needs_confirmation() const { return confirm_; }
  // 1 when invoking gives a typed action of the document (as opposed to an operation).
  std::uint8_t document_action_flag() const { return document_action_; }

  EncodedAction invoke(const ActionArgs& args) const { return (*handler_)(args); }

 private:
  std::string id_;
  std::string title_;
  std::optional<ActionInput> input_;
  ActionHandler handler_;
  OperationKind kind_;
  ActionPolicy policy_;
  bool destructive_ = false;
  bool confirm_ = false;
  std::uint8_t document_action_ = 0;
};

}  // namespace zarn::actions
