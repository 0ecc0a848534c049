#pragma once
// Fill commands: a finished fill-handle drag through the fill engine, and fill down or right
// from the keyboard.

#include "app/command_context.h"

namespace quillo {

// Carries out the grid's pending fill request, if any, as one action on the active sheet.
CommandOutcome finish_fill_drag(CommandContext& context);

// Copies the selection's first row down (or first column right) with shifted formulas.
CommandOutcome fill_down(CommandContext& context);
CommandOutcome fill_right(CommandContext& context);

}  // namespace quillo
