#pragma once
// AutoSum: the run of numbers and formulas directly above the active cell, and its sum.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grid/grid_view.h"

namespace quillo {

// A raw input that AutoSum adds up: a formula, or a decimal number once trimmed ("inf" and
// "NaN" count; "1,000" and "12%" do not).
bool counts_for_autosum(std::string_view raw);

// The first row of the run directly above the active cell; none at row 0 or with no run.
std::optional<std::uint32_t> autosum_start(const GridView& grid);

// "=SUM(C7:C9)" over rows first..last of column `col`.
std::string autosum_formula(std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row);

}  // namespace quillo
