#pragma once
// The toolbar's and menus' commands: formats, AutoSum, new sheet, imports and exports,
// document settings, the formula view and the name box.

#include <cstdint>
#include <string_view>

#include "app/command_context.h"
#include "shell/chrome_layout.h"
#include "shell/menu_command.h"

namespace quillo {

// A refused action shows "{what} refused: {reason}" and keeps the selection and any open
// editor.
CommandOutcome run_menu_command(CommandContext& context, MenuCommand command);

CommandOutcome toggle_formula_view(CommandContext& context);

// Opens the name box on the active cell's name, closing the menus.
CommandOutcome focus_name_box(CommandContext& context);
// Closes the name box and goes to the cell or range it names, committing an open edit first.
CommandOutcome commit_name_box(CommandContext& context, std::string_view text);

// Stores a settings panel choice and writes the three choices to the workbook.
CommandOutcome choose_settings_option(CommandContext& context, SettingsGroup group,
                                      std::uint8_t value);

// Open the file chooser for a job. Refused, with "Import refused: …" or "Export refused: …"
// shown and the reason in the outcome's refusal, while another import or export is in the way.
CommandOutcome pick_import_file(CommandContext& context, InterchangeFormat format);
CommandOutcome pick_export_destination(CommandContext& context, InterchangeFormat format);

}  // namespace quillo
