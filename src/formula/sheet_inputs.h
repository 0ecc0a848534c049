#pragma once
// The raw inputs of one sheet, as the workbook stores them: one text per non-empty cell.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace quillo {

struct CellKey {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  friend bool operator==(const CellKey&, const CellKey&) = default;
};

struct CellKeyHash {
  std::size_t operator()(const CellKey& key) const noexcept {
    const std::uint64_t x = (std::uint64_t{key.row} << 32 | key.col) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x ^ (x >> 29));
  }
};

using SheetInputs = std::unordered_map<CellKey, std::string, CellKeyHash>;

}  // namespace quillo
