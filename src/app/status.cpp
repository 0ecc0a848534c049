// The status pill: the last command's message combined with a running summary of the selected
// numbers, and the poke that shows the pill again when that text changes.

#include <fmt/format.h>

#include <cstdint>
#include <string_view>

#include "app/app.h"
#include "model/display_text.h"
#include "model/unicode.h"

namespace quillo {
namespace {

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
NumberTally tally_selection(const GridView& grid, const CellMap<CellValue>& values) {
  NumberTally tally;
  const auto lookup = [&](const CellCoord& cell) {
    const auto found = values.find(cell);
    return found == values.end() ? nullptr : &found->second;
  };
  const std::uint64_t selected = grid.selection().selected_cell_count();
  if (selected <= values.size()) {
    if (const auto cells = grid.selection().selected_cells(selected)) {
      for (const auto& cell : *cells) tally.add(lookup(cell));
      return tally;
    }
  }
  std::vector<CellCoord> numbers;
  for (const auto& [cell, value] : values) {
    if (value.is_number()) numbers.push_back(cell);
  }
  for (const auto& cell : grid.selection().selected_cells_among(numbers)) tally.add(lookup(cell));
  return tally;
}

bool shows_in_its_own_format(FormatKind kind) {
  return kind == FormatKind::Number || kind == FormatKind::Currency || kind == FormatKind::Percent;
}

}  // namespace

std::optional<std::string> QuilloApp::status_summary_text() const {
  std::optional<std::string> summary;
  if (derived_sheet) {
    const NumberTally tally = tally_selection(grid, derived_sheet->values);
    if (tally.count >= 2) {
      const NumberFormat active = active_cell_format();
      const NumberFormat shown =
          shows_in_its_own_format(active.kind) ? active : NumberFormat::of(FormatKind::Number);
      const double average = tally.sum / static_cast<double>(tally.count);
      summary = fmt::format("Sum {}    Avg {}    Count {}",
                            format_cell_value(CellValue::number(tally.sum), shown),
                            format_cell_value(CellValue::number(average), shown), tally.count);
    }
  }
  const std::string_view base = trim_white_space(status);
  if (base.empty() || base == "Ready") {
    if (summary) return summary;
    if (active_format.kind == FormatKind::General) return std::nullopt;
    return number_format_label(active_format);
  }
  if (summary) return fmt::format("{}    ·    {}", base, *summary);
  return std::string(base);
}

void QuilloApp::update_status_summary(zarn::ui::clock::Instant now) {
  active_format = active_cell_format();
  std::string text = status_summary_text().value_or(std::string());
  if (text == status_summary) return;
  if (!text.empty()) bubble.poke(now);
  status_summary = std::move(text);
}

void QuilloApp::poke_status() {
  status_pinned = true;
  bubble.poke(zarn::ui::clock::now());
}

}  // namespace quillo
