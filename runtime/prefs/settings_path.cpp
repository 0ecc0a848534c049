/*
 * Finds the settings file at XDG_CONFIG_HOME/zarn/settings.json, or failing that at
 * HOME/.config/zarn/settings.json, or answers none.
 */
#include "runtime/prefs/settings_path.h"

#include <cstdlib>

namespace zarn::prefs {

namespace {

// An empty variable counts as unset, so an empty XDG_CONFIG_HOME falls through to HOME.
bool is_set(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<std::filesystem::path> settings_path_from(const char* xdg_config_home,
                                                        const char* home) {
  if (is_set(xdg_config_home)) return std::filesystem::path(xdg_config_home) / "zarn/settings.json";
  if (is_set(home)) return std::filesystem::path(home) / ".config/zarn/settings.json";
  return std::nullopt;
}

std::optional<std::filesystem::path> settings_path() {
  return settings_path_from(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace zarn::prefs
