#pragma once
// Changing the active sheet: switching to another one, or appending a new one.

#include <cstddef>

#include "app/command_context.h"

namespace quillo {

// An open edit that cannot be committed keeps the sheet where it is.
CommandOutcome switch_to_sheet(CommandContext& context, std::size_t index);
CommandOutcome add_sheet(CommandContext& context);

}  // namespace quillo
