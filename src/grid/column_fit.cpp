#include "grid/column_fit.h"

#include <algorithm>
#include <unordered_map>

#include "model/display_text.h"

namespace quillo {

std::string cell_shown_text(const GridView& grid, const CellCoord& cell, const CellValue& value) {
  const GridCells& cells = grid.cells();
  if (grid.formula_view()) {
    const auto it = cells.raw_inputs().find(cell);
    return it == cells.raw_inputs().end() ? std::string() : it->second;
  }
  return format_cell_value(value, cells.cell_format_bytes(cell.col, cell.row));
}

void fit_column_widths(GridView& grid, const zarn::ui::text_render::TextRenderer& renderer) {
  GridGeometry& geometry = grid.geometry();
  const double z = geometry.zoom();
  const float size = geometry.text_metrics().cell_font_size;
  std::unordered_map<std::uint32_t, double> widest;
  for (const auto& [cell, value] : grid.cells().values()) {
    if (value.is_empty() || geometry.user_column_width(cell.col)) continue;
    const std::string text = cell_shown_text(grid, cell, value);
    if (text.empty()) continue;
    const double candidate = renderer.measure_width(text, size) + 12.0 * z;
    double& best = widest[cell.col];
    best = std::max(best, candidate);
  }
  const double narrowest = kDefaultColumnWidth * z;
  std::unordered_map<std::uint32_t, double> measured;
  for (const auto& [col, candidate] : widest) {
    const double width = std::clamp(candidate, narrowest, 3.0 * narrowest);
    if (width > narrowest) measured[col] = width;
  }
  geometry.set_measured_column_widths(std::move(measured));
}

}  // namespace quillo
