#pragma once
// Copy, cut and paste between the grid and the plain-text clipboard, as commands.

#include "app/command_context.h"

namespace quillo {

// Puts the selection's display texts on the clipboard and remembers the block; the document
// is not touched, not even by a cut.
CommandOutcome copy_or_cut_selection(CommandContext& context, bool cut);

// Pastes the remembered block when the clipboard still holds its text, else the clipboard's
// text parsed like typed input; one action on the active sheet, plus one clearing the source
// sheet when a cut from another sheet is pasted.
CommandOutcome paste_clipboard(CommandContext& context);

}  // namespace quillo
