#pragma once
// The one form in which a refused command reports itself.

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "actions/refusal_reason.h"
#include "runtime/actions/action_error.h"

namespace quillo {

// "{what} refused: {reason}", as "Paste refused: …" and "Fill refused: …" read.
inline std::string refusal_status(std::string_view what, std::string_view reason) {
  return fmt::format("{} refused: {}", what, reason);
}

inline std::string refusal_status(std::string_view what, RefusalReason reason) {
  return refusal_status(what, refusal_reason_text(reason));
}

inline std::string refusal_status(std::string_view what, const zarn::actions::ActionError& error) {
  return refusal_status(what, error.display_text());
}

}  // namespace quillo
