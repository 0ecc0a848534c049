#pragma once
// The one form in which a refused command reports itself.

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "runtime/actions/action_error.h"

namespace quillo {

// "{what} refused: {reason}", as "Paste refused: …" and "Fill refused: …" read.
inline std::string refusal_status(std::string_view what, const zarn::actions::ActionError& error) {
  return fmt::format("{} refused: {}", what, error.display_text());
}

}  // namespace quillo
