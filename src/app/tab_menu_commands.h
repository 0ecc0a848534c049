#pragma once
// The sheet tabs' menu and its items, and the rename editor over a tab.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/command_context.h"
#include "shell/tab_menu.h"

namespace quillo {

// Opens the tab menu of `sheet`, closing the other menus and dropping the rename editor.
CommandOutcome open_tab_menu(CommandContext& context, std::uint32_t sheet);

CommandOutcome apply_tab_menu_item(CommandContext& context, std::uint32_t sheet, TabMenuCode code,
                                   std::uint32_t value);

// Takes the rename editor's outcome: a committed new name renames the sheet; a refused one
// leaves the editor open on the typed text.
CommandOutcome settle_tab_rename(CommandContext& context);

// The identities of the projected sheets that would follow and precede position `at`, the
// sheet at `skip` left out: where an inserted or moved sheet goes.
std::pair<std::optional<std::string>, std::optional<std::string>> neighbour_sheet_ids(
    const WorkbookProjection& projection, std::size_t at, std::optional<std::size_t> skip);

}  // namespace quillo
