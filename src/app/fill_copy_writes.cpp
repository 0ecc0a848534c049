/*
 * Builds the writes of fill down and fill right. Each target cell gets the raw input of the edge
 * cell in its column or row, with formula references shifted by the distance between the two
 * cells, plus the source's number format key when one is stored. Down lists column by column,
 * right lists row by row, and each stops once cap writes are listed.
 */
#include "app/fill_copy_writes.h"

#include <cstdint>
#include <optional>
#include <string>

#include "formula/references.h"
#include "model/number_format.h"

namespace quillo {

namespace {

// A cell with no stored format yields nullopt, so the write carries no format rather than a key
// for an unset one.
std::optional<std::string> stored_format_text(const GridView& grid, std::uint32_t col,
                                              std::uint32_t row) {
  if (grid.cells().format(CellCoord{col, row}) == nullptr) return std::nullopt;
  return number_format_key(grid.cells().cell_format_bytes(col, row));
}

CellWrite shifted_write(const GridView& grid, std::uint32_t src_col, std::uint32_t src_row,
                        std::uint32_t col, std::uint32_t row) {
  const std::string raw = grid.cells().cell_raw_input(src_col, src_row);
  return CellWrite{
      col, row,
      shift_formula_references(raw, std::int64_t{col} - src_col, std::int64_t{row} - src_row),
      stored_format_text(grid, src_col, src_row)};
}

}  // namespace

std::vector<CellWrite> fill_down_writes(const GridView& grid, CellBounds b, std::size_t cap) {
  std::vector<CellWrite> out;
  if (b.last_row <= b.first_row) return out;
  // The 64-bit counter lets the loop end when last_col is the largest 32-bit column instead of
  // wrapping to 0 and running forever.
  for (std::uint64_t c = b.first_col; c <= b.last_col; ++c) {
    const auto col = static_cast<std::uint32_t>(c);
    for (std::uint64_t r = std::uint64_t{b.first_row} + 1; r <= b.last_row; ++r) {
      out.push_back(shifted_write(grid, col, b.first_row, col, static_cast<std::uint32_t>(r)));
      if (out.size() >= cap) return out;
    }
  }
  return out;
}

std::vector<CellWrite> fill_right_writes(const GridView& grid, CellBounds b, std::size_t cap) {
  std::vector<CellWrite> out;
  if (b.last_col <= b.first_col) return out;
  for (std::uint64_t r = b.first_row; r <= b.last_row; ++r) {
    const auto row = static_cast<std::uint32_t>(r);
    for (std::uint64_t c = std::uint64_t{b.first_col} + 1; c <= b.last_col; ++c) {
      out.push_back(shifted_write(grid, b.first_col, row, static_cast<std::uint32_t>(c), row));
      if (out.size() >= cap) return out;
    }
  }
  return out;
}

}  // namespace quillo
