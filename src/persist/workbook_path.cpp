/*
 * Builds the workbook file's path from XDG_DATA_HOME, else HOME; workbook_file_path reads the
 * environment and hands the values to workbook_file_path_from, which can be called with any
 * values.
 */
#include "persist/workbook_path.h"

#include <cstdlib>

namespace quillo {

namespace {

// An empty value counts as unset, so XDG_DATA_HOME set to "" falls back to HOME.
bool is_set(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<std::filesystem::path> workbook_file_path_from(const char* xdg_data_home,
                                                             const char* home) {
  std::filesystem::path data;
  if (is_set(xdg_data_home)) {
    data = xdg_data_home;
  } else if (is_set(home)) {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  return data / "zarn" / "quillo" / "workbook.automerge";
}

std::optional<std::filesystem::path> workbook_file_path() {
  return workbook_file_path_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace quillo
