#pragma once
// Where the user's settings file lives.

#include <filesystem>
#include <optional>
#include <string_view>

namespace zarn::prefs {

// "zarn/settings.json" under $XDG_CONFIG_HOME when that is set and not empty, else under
// $HOME/.config; nothing when neither is known.
std::optional<std::filesystem::path> settings_path();

// The same rule over given variable values (null when unset).
std::optional<std::filesystem::path> settings_path_from(const char* xdg_config_home,
                                                        const char* home);

}  // namespace zarn::prefs
