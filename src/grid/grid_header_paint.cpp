/*
 * Paints the column-letter band along the top and the row-number band down the left of the grid,
 * highlighting each header whose column or row lies inside any selection range. Positions come
 * from GridGeometry, so the labels scroll with the cells. Each band is filled, its labels drawn
 * inside a layer clipped to it, and a one-pixel edge line closes it off toward the cells. The
 * corner square where the bands meet is filled last.
 */
#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "grid/grid_paint_parts.h"
#include "model/cell_address.h"
#include "runtime/ui/chrome.h"

namespace quillo {

namespace scene = zarn::ui::scene;
using zarn::ui::Affine;
using zarn::ui::Color;

namespace {

bool column_selected(const std::vector<CellBounds>& ranges, std::uint32_t col) {
  // Bounds are inclusive, and a range matches whatever rows it covers.
  return std::ranges::any_of(
      ranges, [&](const CellBounds& b) { return b.first_col <= col && col <= b.last_col; });
}

bool row_selected(const std::vector<CellBounds>& ranges, std::uint32_t row) {
  return std::ranges::any_of(
      ranges, [&](const CellBounds& b) { return b.first_row <= row && row <= b.last_row; });
}

// One header cell: highlighted or not, with its label centred at `label_x` on `label_y`.
void paint_header_cell(scene::Scene& scene, const Affine& base,
                       const zarn::ui::text_render::TextRenderer& renderer,
                       const zarn::ui::tokens::Theme& theme, float font_size, const Rect& cell,
                       bool highlighted, const std::string& label, double centre_x,
                       double label_y) {
  const zarn::ui::tokens::Colors& colors = theme.colors;
  // The 0.3-alpha accent tint is drawn before the label so the text stays on top.
  if (highlighted) scene.fill(base, cell, colors.accent.multiply_alpha(0.3));
  const double width = renderer.measure_width(label, font_size);
  const Color& ink = highlighted ? colors.text : colors.text_muted;
  // The label's left edge is the centre minus half its measured width; e.g. a 20-pixel label
  // centred at 150 starts at 140.
  renderer.draw_sized(scene, label, ink, base.pre_translate(centre_x - width / 2.0, label_y),
                      font_size);
}

}  // namespace

void paint_grid_headers(const GridView& grid, scene::Scene& scene, const Affine& base,
                        const zarn::ui::text_render::TextRenderer& renderer,
                        const zarn::ui::tokens::Theme& theme) {
  const GridGeometry& geometry = grid.geometry();
  const Rect& view = geometry.viewport();
  const double cells_x0 = geometry.row_header_rect();
  const double cells_y0 = geometry.column_header_rect();
  const float font_size = geometry.text_metrics().header_font_size;
  const double line_height = geometry.text_metrics().header_line_height;
  const Color& panel = theme.colors.panel;
  const Color edge = zarn::ui::chrome::surface::edge_color(panel);

  // Bounds are built once per paint instead of once per header cell.
  std::vector<CellBounds> ranges;
  for (const grid::CellRange& range : grid.selection().grid_selection_ranges()) {
    ranges.push_back(range_bounds(range));
  }

  const Rect column_band{view.x0, view.y0, view.x1, cells_y0};
  scene.fill(base, column_band, panel);
  // The clip keeps labels of partly scrolled columns inside the band.
  scene.push_layer(scene::Blend::Normal, 1.0, base, column_band);
  // The label is centred vertically: half of the band height minus the line height below the top.
  const double column_label_y = view.y0 + (column_band.height() - line_height) / 2.0;
  for (std::uint32_t col : geometry.visible_column_range()) {
    // Only the x position is taken from cell_rect; the row argument does not affect it.
    const double x0 = geometry.cell_rect(col, 0).x0;
    const Rect cell{x0, view.y0, x0 + geometry.column_width(col), cells_y0};
    paint_header_cell(scene, base, renderer, theme, font_size, cell, column_selected(ranges, col),
                      column_letters(col), (cell.x0 + cell.x1) / 2.0, column_label_y);
  }
  scene.pop_layer();
  scene.fill(base, Rect{view.x0, cells_y0 - 1.0, view.x1, cells_y0}, edge);

  const Rect row_band{view.x0, cells_y0, cells_x0, view.y1};
  scene.fill(base, row_band, panel);
  scene.push_layer(scene::Blend::Normal, 1.0, base, row_band);
  const double row_label_x = (view.x0 + cells_x0) / 2.0;
  for (std::uint32_t row : geometry.visible_row_range()) {
    const double y0 = geometry.cell_rect(0, row).y0;
    const double height = geometry.row_height(row);
    const Rect cell{view.x0, y0, cells_x0, y0 + height};
    paint_header_cell(scene, base, renderer, theme, font_size, cell, row_selected(ranges, row),
                      fmt::format("{}", std::uint64_t{row} + 1), row_label_x,
                      y0 + (height - line_height) / 2.0);
  }
  scene.pop_layer();
  scene.fill(base, Rect{cells_x0 - 1.0, view.y0, cells_x0, view.y1}, edge);

  // The column band spans the full width, so scrolled column labels and the edge lines reach into
  // the corner; filling it last covers them.
  scene.fill(base, Rect{view.x0, view.y0, cells_x0, cells_y0}, panel);
}

}  // namespace quillo
