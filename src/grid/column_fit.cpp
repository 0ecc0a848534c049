#include "grid/column_fit.h"

#include <algorithm>
#include <unordered_map>

#include "model/display_text.h"

namespace quillo {

std::string cell_shown_text(const GridView& grid, const CellCoord& cell, const CellValue& value) {
  if (grid.formula_view) {
    const auto it = grid.raw_inputs.find(cell);
    return it == grid.raw_inputs.end() ? std::string() : it->second;
  }
  return format_cell_value(value, grid.cell_format_bytes(cell.col, cell.row));
}

void fit_column_widths(GridView& grid, const zarn::ui::text_render::TextRenderer& renderer) {
  grid.measured_column_widths.clear();
  const double z = grid.zoom;
  const float size = grid.text_metrics.cell_font_size;
  std::unordered_map<std::uint32_t, double> widest;
  for (const auto& [cell, value] : grid.values) {
    if (value.is_empty() || grid.user_column_widths.contains(cell.col)) continue;
    const std::string text = cell_shown_text(grid, cell, value);
    if (text.empty()) continue;
    const double candidate = renderer.measure_width(text, size) + 12.0 * z;
    double& best = widest[cell.col];
    best = std::max(best, candidate);
  }
  const double narrowest = kDefaultColumnWidth * z;
  for (const auto& [col, candidate] : widest) {
    const double width = std::clamp(candidate, narrowest, 3.0 * narrowest);
    if (width > narrowest) grid.measured_column_widths[col] = width;
  }
  grid.relayout_grid();
  grid.layout_dirty = false;
}

}  // namespace quillo
