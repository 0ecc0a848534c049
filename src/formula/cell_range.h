#pragma once
// A rectangle of cells with inclusive, normalised corners (c0 <= c1, r0 <= r1).

#include <cstdint>
#include <limits>

namespace quillo {

struct CellRange {
  std::uint32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;

  std::uint64_t width() const { return std::uint64_t{c1} - c0 + 1; }
  std::uint64_t height() const { return std::uint64_t{r1} - r0 + 1; }

  // Cells in the rectangle; saturates for the one rectangle whose count needs 65 bits.
  std::uint64_t cell_count() const {
    const std::uint64_t w = width(), h = height();
    if (w != 0 && h > std::numeric_limits<std::uint64_t>::max() / w) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    return w * h;
  }
  bool contains(std::uint32_t col, std::uint32_t row) const {
    return col >= c0 && col <= c1 && row >= r0 && row <= r1;
  }
};

}  // namespace quillo
