#pragma once
// Strict reading of the JSON forms of actions and operations from untrusted bytes: the schemas
// of action_types.h, derived from their field lists, read by the strict JSON reader.

#include <cstdint>
#include <expected>
#include <span>

#include "actions/action_types.h"
#include "actions/strict_json_reader.h"

namespace quillo {

std::expected<QuilloAction, JsonReadError> read_quillo_action(std::span<const std::uint8_t> bytes);
std::expected<QuilloOperation, JsonReadError> read_quillo_operation(
    std::span<const std::uint8_t> bytes);

}  // namespace quillo
