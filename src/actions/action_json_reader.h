#pragma once
// Strict reading of the JSON forms of actions and operations from untrusted bytes. The JSON text
// is tokenised by nlohmann's SAX parser; the handler checks the shape of every value as it
// arrives, so the first fault ends the read with one message and nothing is built past it.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "actions/action_types.h"

namespace quillo {

enum class JsonErrorKind : std::uint8_t {
  EndOfInput,
  ExpectedValue,
  TrailingCharacters,
  TrailingComma,
  RecursionLimit,
  InvalidNumber,
  InvalidEscape,
  Syntax,  // any other fault of the JSON text itself
  InvalidType,
  InvalidValue,
  InvalidLength,
  UnknownVariant,
  DuplicateField,
  MissingField,
};

// `message` is the whole display text, ending with " at line {} column {}".
struct JsonReadError {
  JsonErrorKind kind;
  std::string message;
  friend bool operator==(const JsonReadError&, const JsonReadError&) = default;
};

// At most this many arrays and objects may be open at once (ignored members included).
inline constexpr std::size_t kJsonMaxOpenContainers = 127;

std::expected<QuilloAction, JsonReadError> read_quillo_action(std::span<const std::uint8_t> bytes);
std::expected<QuilloOperation, JsonReadError> read_quillo_operation(
    std::span<const std::uint8_t> bytes);

}  // namespace quillo
