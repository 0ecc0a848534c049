#pragma once
// A cell packed into one 64-bit key, in either of two orders. Row-major keys sort as a sheet is
// read, row by row and then by column; column-major keys sort column by column and then by row.
// Keys of one order are never compared with keys of the other.

#include <cstdint>

namespace quillo {

constexpr std::uint64_t row_major_key(std::uint32_t col, std::uint32_t row) {
  return std::uint64_t{row} << 32 | col;
}
constexpr std::uint32_t row_major_key_col(std::uint64_t key) {
  return static_cast<std::uint32_t>(key);
}
constexpr std::uint32_t row_major_key_row(std::uint64_t key) {
  return static_cast<std::uint32_t>(key >> 32);
}

constexpr std::uint64_t column_major_key(std::uint32_t col, std::uint32_t row) {
  return std::uint64_t{col} << 32 | row;
}
constexpr std::uint32_t column_major_key_col(std::uint64_t key) {
  return static_cast<std::uint32_t>(key >> 32);
}
constexpr std::uint32_t column_major_key_row(std::uint64_t key) {
  return static_cast<std::uint32_t>(key);
}

}  // namespace quillo
