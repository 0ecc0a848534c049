#pragma once
// Copy, cut and paste between the grid and the plain-text clipboard, as commands.

#include <optional>
#include <string>

#include "app/command_context.h"

namespace quillo {

// Puts the selection's display texts on the clipboard and remembers the block; the document
// is not touched, not even by a cut.
CommandOutcome copy_or_cut_selection(CommandContext& context, bool cut);

// Pastes `text`, what the clipboard answered: the remembered block when it is still the
// block's text (or the clipboard holds none), else the text parsed like typed input; one action
// on the active sheet, plus one clearing the source sheet when a cut from another sheet is
// pasted. Text a paste would cut short or garble is refused with the reason.
CommandOutcome paste_clipboard(CommandContext& context, std::optional<std::string> text);

}  // namespace quillo
