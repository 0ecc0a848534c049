#pragma once
// Sheet names that both file formats and their readers accept, decided once for every writer.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/records/sheet_grid.h"

namespace quillo {

// "_" for a character that sheet names may not hold ([ ] : * ? / \), else the character.
char32_t sanitize_xlsx_sheet_name_char(char32_t c);

// The name with every character passed through sanitize_xlsx_sheet_name_char.
std::string collect_sanitized_sheet_name(std::string_view name);

// The sheet names of an export, in order: sanitised, "Sheet" when empty, no apostrophe at either
// end, at most `max_chars` characters, and unique ignoring case by a " (n)" suffix. ODS names
// have no length limit of their own; pass std::string::npos.
std::vector<std::string> unique_sheet_names(std::span<const ExportSnapshot> snapshots,
                                            std::size_t max_chars);

}  // namespace quillo
