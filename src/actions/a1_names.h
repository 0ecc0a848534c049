#pragma once
// A1 names of cells as action titles and chart prompts use them. Kept to this library until the
// model's cell-address module is shared; names are prefixed so the two cannot collide.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillo::a1 {

// Bijective base-26 letters: 0 -> A, 25 -> Z, 26 -> AA, 16383 -> XFD.
std::string column_letters(std::uint32_t col);

// Letters in either case back to a column index; nothing when empty, not letters or too large.
std::optional<std::uint32_t> column_from_letters(std::string_view letters);

// Column letters and the 1-based row, saturating: (0, 4294967295) is A4294967295.
std::string cell_name(std::uint32_t col, std::uint32_t row);

// "B3", "$B$3", "b3" with white space around it; (col, row) 0-based, no grid bounds applied.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_cell_reference(std::string_view text);

}  // namespace quillo::a1
