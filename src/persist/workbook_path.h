#pragma once
// Where the workbook file lives: zarn/quillo/workbook.automerge under the user's data directory.

#include <filesystem>
#include <optional>

namespace quillo {

// $XDG_DATA_HOME when set and not empty (taken as it is), else $HOME/.local/share; nothing when
// neither is known. Read afresh on every call.
std::optional<std::filesystem::path> workbook_file_path();

// The same rule over given variable values (null when unset).
std::optional<std::filesystem::path> workbook_file_path_from(const char* xdg_data_home,
                                                             const char* home);

}  // namespace quillo
