#pragma once
// ODS import: every sheet of the file, in the file's order, as an imported grid.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/records/sheet_grid.h"

namespace quillo {

std::expected<std::vector<ImportedGrid>, std::string> import_ods(
    const std::filesystem::path& source);

// The same from the file's bytes.
std::expected<std::vector<ImportedGrid>, std::string> import_ods_bytes(std::string_view bytes);

}  // namespace quillo
