#pragma once
// Cell coordinates, the grid's bounds and the A1 notation.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/cell_key.h"

namespace quillo {

// The only grid bounds of the program.
inline constexpr std::uint32_t kGridColumns = 16384;
inline constexpr std::uint32_t kGridRows = 1048576;

// A cell by 0-based column and row: A1 is (0, 0), B3 is (1, 2).
struct CellCoord {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  friend bool operator==(const CellCoord&, const CellCoord&) = default;
};

struct CellCoordHash {
  std::size_t operator()(const CellCoord& cell) const noexcept {
    const std::uint64_t x = row_major_key(cell.col, cell.row) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x ^ (x >> 29));
  }
};

// Reads A1 text (optional "$" before the letters and before the digits, white space around it).
// The grid's bounds are not applied: XFE1 reads as (16384, 0).
std::optional<CellCoord> parse_cell_reference(std::string_view text);

// Column letters and the row number, no "$"; the row number saturates at 4294967295.
std::string format_cell_address(std::uint32_t col, std::uint32_t row);

// Bijective base-26 letters: 0 is A, 26 is AA, 16383 is XFD.
std::string column_letters(std::uint32_t col);

// Letters in either case back to a column; nothing when empty, not letters, or past 32 bits.
std::optional<std::uint32_t> column_index_from_letters(std::string_view letters);

// Letters in either case as the 1-based column number they spell (A is 1), held at `cap` once
// it gets there, so that a reader far past the grid can still say where it is; nothing when
// empty or not letters. `cap` is at most 2^58, so nothing wraps.
// Inline: the formula shape reads every reference of every formula through it.
inline std::optional<std::uint64_t> column_number_from_letters(std::string_view letters,
                                                               std::uint64_t cap) {
  if (letters.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : letters) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return std::nullopt;
    value = std::min(value * 26 + static_cast<std::uint64_t>(c - 'A' + 1), cap);
  }
  return value;
}

// True when c0 <= c1 < 16384 and r0 <= r1 < 1048576.
bool range_in_grid(std::uint32_t c0, std::uint32_t r0, std::uint32_t c1, std::uint32_t r1);

}  // namespace quillo
