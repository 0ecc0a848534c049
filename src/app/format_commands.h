#pragma once
// The format commands and AutoSum, over the selection of the active sheet.

#include "app/command_context.h"
#include "model/number_format.h"

namespace quillo {

// `format` over every selected cell; with `clear`, General as Clear format writes it.
CommandOutcome apply_format_command(CommandContext& context, const NumberFormat& format,
                                    bool clear);

// A SUM of the numeric run above the active cell, written into it.
CommandOutcome run_autosum(CommandContext& context);

}  // namespace quillo
