#pragma once
// The one error type of the framework: every failure of encoding, decoding or applying an action.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zarn::actions {

class ActionError {
 public:
  // Variants in order; the index is stable and part of the debug text.
  struct Document {
    std::string message;
    friend bool operator==(const Document&, const Document&) = default;
  };
  struct UnknownType {
    std::string type_id;
    friend bool operator==(const UnknownType&, const UnknownType&) = default;
  };
  struct Decode {
    std::string type_id;
    std::string source;  // the reader's message, unchanged
    friend bool operator==(const Decode&, const Decode&) = default;
  };
  struct Encode {
    std::string message;
    friend bool operator==(const Encode&, const Encode&) = default;
  };
  struct Refused {
    std::string message;
    friend bool operator==(const Refused&, const Refused&) = default;
  };
  using Value = std::variant<Document, UnknownType, Decode, Encode, Refused>;

  enum class Kind : std::uint8_t { Document, UnknownType, Decode, Encode, Refused };

  // Implicit from any variant, so `return ActionError::Refused{...}` reads naturally.
  template <class Variant>
  requires std::is_constructible_v<Value, Variant&&> ActionError(Variant&& value)
      : value_(std::forward<Variant>(value)) {}  // NOLINT

  static ActionError document(std::string message) { return Document{std::move(message)}; }
  static ActionError unknown_type(std::string type_id) { return UnknownType{std::move(type_id)}; }
  static ActionError decode(std::string type_id, std::string source) {
    return Decode{std::move(type_id), std::move(source)};
  }
  static ActionError encode(std::string message) { return Encode{std::move(message)}; }
  static ActionError refused(std::string message) { return Refused{std::move(message)}; }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value& value() const { return value_; }

  // The refusal text, or the empty text for other kinds.
  const std::string& refusal() const;

  // Sentence for people ("could not decode quillo.action: …"; a refusal is its message).
  std::string display_text() const;
  // The variant name with its content, for fatal-stop messages.
  std::string debug_text() const;

  friend bool operator==(const ActionError&, const ActionError&) = default;

 private:
  Value value_;
};

}  // namespace zarn::actions
