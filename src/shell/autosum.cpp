/*
 * Finds the run of numbers and formulas directly above the active cell and writes the SUM formula
 * over a run of rows in one column.
 */
#include "shell/autosum.h"

#include <fmt/format.h>

#include "model/cell_address.h"
#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {

bool counts_for_autosum(std::string_view raw) {
  if (raw.empty()) return false;
  return raw.front() == '=' || parse_decimal(trim_white_space(raw)).has_value();
}

std::optional<std::uint32_t> autosum_start(const GridView& grid) {
  const std::uint32_t col = grid.selection().active().col;
  std::optional<std::uint32_t> start;
  // Walks upward from the row above the active one and stops at the first cell that does not
  // count. With active row 9 and rows 6 to 8 counting but row 5 not, the result is 6; at row 0 the
  // loop never runs.
  for (std::uint32_t r = grid.selection().active().row; r-- > 0;) {
    if (!counts_for_autosum(grid.cells().cell_raw_input(col, r))) break;
    start = r;
  }
  return start;
}

std::string autosum_formula(std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row) {
  return fmt::format("=SUM({}:{})", format_cell_address(col, first_row),
                     format_cell_address(col, last_row));
}

}  // namespace quillo
