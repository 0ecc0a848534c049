#pragma once
// A workbook file that could not be loaded or merged is moved aside before anything can save
// over it, so the user's data survives for recovery.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace quillo {

// "{file name}.unreadable-{pid}-{generation}" beside the workbook file.
std::filesystem::path unreadable_workbook_path(const std::filesystem::path& workbook,
                                               std::uint32_t pid, std::uint64_t generation);

// Renames the workbook file (behind any links) to its unreadable name beside it (with ".1",
// ".2", … appended when an earlier one already has that name; nothing is ever replaced) and
// syncs the directory. Answers where the file went, or the system error's text.
std::expected<std::filesystem::path, std::string> set_aside_unreadable_workbook(
    const std::filesystem::path& workbook, std::uint64_t generation);

}  // namespace quillo
