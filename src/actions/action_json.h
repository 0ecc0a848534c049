#pragma once
// The JSON forms of actions and operations and their encoding under a kind text: compact, fields
// in declaration order, absent optional fields written as null, unit operations as bare strings.

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "actions/action_types.h"
#include "runtime/actions/action_error.h"
#include "runtime/actions/encoded_action.h"

namespace quillo {

inline constexpr std::string_view kActionKind = "quillo.action";
inline constexpr std::string_view kOperationKind = "quillo.operation";

// The JSON value tree of a value (object members in declaration order).
nlohmann::ordered_json action_json_value(const QuilloAction& action);
nlohmann::ordered_json operation_json_value(const QuilloOperation& operation);

// The compact JSON text; Encode error when a text is not valid UTF-8.
std::expected<std::string, zarn::actions::ActionError> action_json_text(const QuilloAction& action);
std::expected<std::string, zarn::actions::ActionError> operation_json_text(
    const QuilloOperation& operation);

std::expected<zarn::actions::EncodedAction, zarn::actions::ActionError> encode_action_payload(
    std::string kind, const QuilloAction& action);
// Whether every text of the action is valid UTF-8, as its encoding requires; answered without
// building the JSON form.
bool action_texts_are_utf8(const QuilloAction& action);
std::expected<zarn::actions::EncodedAction, zarn::actions::ActionError> encode_action_payload(
    std::string kind, const QuilloOperation& operation);

}  // namespace quillo
