#pragma once
// The one status form of a command whose action was refused, so a refusal never reads as success.

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "runtime/actions/action_error.h"

namespace quillo {

inline std::string refusal_status(std::string_view what, const zarn::actions::ActionError& error) {
  return fmt::format("{} refused: {}", what, error.display_text());
}

}  // namespace quillo
