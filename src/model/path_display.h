#pragma once
// Paths as they appear in status messages.

#include <filesystem>
#include <string>

namespace quillo {

// The last component when there is one and it is valid UTF-8; otherwise the whole path with
// every malformed byte shown as U+FFFD.
std::string path_file_name_display(const std::filesystem::path& path);

}  // namespace quillo
