#pragma once
// Shared formulas: an XLSX file writes the formula once, in the first cell of a block, and the
// other cells take it with their relative references moved by their distance from that cell.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo {

// `formula` (without "=") with every relative cell reference moved by dc columns and dr rows.
// Absolute parts ($) stay; string literals, quoted sheet names, sheet prefixes (Sheet1!),
// function names, structured references and words that are no cell of the grid are copied as
// they are. Moved references stop at column A and row 1.
std::string shift_shared_formula(std::string_view formula, std::int64_t dc, std::int64_t dr);

}  // namespace quillo
