#pragma once
// Writing a whole file with every step checked, so a short write, a full disk or a failed
// close is reported rather than leaving a truncated export that looks finished.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillo {

// Creates or truncates `path` (0666 before the umask) and writes `bytes` to it.
// The error is the system's text for the failing step.
std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path,
                                                  std::string_view bytes);

}  // namespace quillo
