#pragma once
// Opening the command palette on the actions of the current selection and workbook.

#include <string>
#include <string_view>

#include "app/command_context.h"

namespace quillo {

// Closes the other popups and opens the palette on every action of a freshly built resource
// tree, "go-to-cell" first with the active cell's name as its argument.
CommandOutcome open_command_palette(CommandContext& context);

// Opens the palette on the "edit" action of the resource at `address` with `preset`; false
// when there is no such action.
bool prompt_resource_edit(CommandContext& context, std::string_view address, std::string preset);

}  // namespace quillo
