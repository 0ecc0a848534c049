#pragma once
// Operations the host asks an application to carry out outside the document (imports,
// exports, navigation), and the records of their lifecycle.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/actions/action_spec.h"

namespace zarn::ui::operation {

// Operations are of the action framework's kinds.
using zarn::actions::operation_kind_name;
using zarn::actions::OperationKind;

// Chosen by the host; applications only store and compare it.
struct OperationId {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend bool operator==(const OperationId&, const OperationId&) = default;
};

// An invocation: its type names the application's operation namespace.
struct Invocation {
  OperationKind kind = OperationKind::View;
  std::string type;
  std::vector<std::uint8_t> payload;
};

struct NotHandled {};
struct Done {};
struct Failed {
  std::string message;
};
using RunOutcome = std::variant<NotHandled, Done, Failed>;

struct Refused {
  std::string message;
};
struct Pending {};
using BeginOutcome = std::variant<NotHandled, Refused, Pending, Done>;

struct Succeeded {
  OperationId id;
};
struct FailedWith {
  OperationId id;
  std::string code;
  std::string message;
  bool disconnected = false;  // the failure came from a lost connection, not a refusal
};
struct CancelledWith {
  OperationId id;
  std::string message;
};
using OperationOutcome = std::variant<Succeeded, FailedWith, CancelledWith>;

// Progress notices the host may pass along; applications may ignore them.
struct OperationNotice {
  enum class Shape : std::uint8_t { Started, Progress, Message, Finished };
  Shape shape = Shape::Message;
  std::string first;
  std::string second;
};

}  // namespace zarn::ui::operation
