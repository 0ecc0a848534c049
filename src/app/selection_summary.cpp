/*
 * Computes the status line's sum, average and count for the selected numbers. tally_selection
 * feeds a NumberTally by walking either the selected cells or the sheet's stored numbers,
 * whichever list is smaller. selection_summary then picks a format from the active cell and
 * formats both figures in it.
 */
#include "app/selection_summary.h"

#include <fmt/format.h>

#include <cstdint>

#include "model/display_text.h"

namespace quillo {
namespace {

// Counts and sums number values only; a null pointer (no stored value) and non-number values are
// skipped without counting.
struct NumberTally {
  std::uint64_t count = 0;
  double sum = 0.0;

  void add(const CellValue* value) {
    if (value == nullptr || !value->is_number()) return;
    ++count;
    sum += value->as_number();
  }
};

// Sums in selection order. A selection larger than the sheet's stored cells is walked over the
// stored numbers only, so a whole selected column costs no more than the sheet.
NumberTally tally_selection(const GridView& grid, const SheetCellStore& cells) {
  NumberTally tally;
  // Bound to the store before the inner `cells` below shadows that name, so lookups always read
  // the sheet.
  const auto lookup = [&](const CellCoord& cell) { return cells.value(cell); };
  const std::uint64_t selected = grid.selection().selected_cell_count();
  // A selection no larger than the stored values is walked cell by cell; if selected_cells yields
  // nothing, the stored-number walk below runs instead.
  if (selected <= cells.value_count()) {
    if (const auto cells = grid.selection().selected_cells(selected)) {
      for (const auto& cell : *cells) tally.add(lookup(cell));
      return tally;
    }
  }
  // Collects only the coordinates of stored numbers, which selected_cells_among narrows to those
  // in the selection.
  std::vector<CellCoord> numbers;
  cells.for_each_value([&](CellCoord cell, const CellValue& value) {
    if (value.is_number()) numbers.push_back(cell);
  });
  for (const auto& cell : grid.selection().selected_cells_among(numbers)) tally.add(lookup(cell));
  return tally;
}

bool shows_in_its_own_format(FormatKind kind) {
  return kind == FormatKind::Number || kind == FormatKind::Currency || kind == FormatKind::Percent;
}

}  // namespace

std::optional<std::string> selection_summary(const GridView& grid, const SheetCellStore& cells,
                                             const NumberFormat& active_cell_format) {
  const NumberTally tally = tally_selection(grid, cells);
  // A single selected number gives no summary, since its own cell already shows it.
  if (tally.count < 2) return std::nullopt;
  // Number, Currency and Percent carry over; an active cell formatted as Currency shows the sum
  // and average as currency, while any other kind falls back on a plain number.
  const NumberFormat shown = shows_in_its_own_format(active_cell_format.kind)
                                 ? active_cell_format
                                 : NumberFormat::of(FormatKind::Number);
  // Count is at least two here, so the division is never by zero.
  const double average = tally.sum / static_cast<double>(tally.count);
  return fmt::format("Sum {}    Avg {}    Count {}",
                     format_cell_value(CellValue::number(tally.sum), shown),
                     format_cell_value(CellValue::number(average), shown), tally.count);
}

}  // namespace quillo
