/*
 * Draws one frame of the grid into a scene, back to front: background, selection tint, then inside
 * a layer clipped to the cell area the cell texts, grid lines, active-cell outline, fill feedback
 * and formula reference outlines, then headers, scrollbars and the in-cell editor on top. Column
 * widths are fitted first, so the visible ranges and rectangles read afterwards use the fitted
 * sizes. Each position comes from GridGeometry::cell_rect, so every part follows the current
 * scroll and zoom.
 */
#include "grid/grid_paint.h"

#include <cmath>
#include <vector>

#include "formula/references.h"
#include "grid/cell_text_paint.h"
#include "grid/column_fit.h"
#include "grid/grid_editor.h"
#include "grid/grid_paint_parts.h"
#include "grid/grid_pointer.h"
#include "grid/reference_colors.h"
#include "model/display_text.h"
#include "runtime/ui/chrome.h"

namespace quillo {

namespace scene = zarn::ui::scene;
namespace text_render = zarn::ui::text_render;
using zarn::ui::Affine;
using zarn::ui::Color;
using zarn::ui::tokens::Colors;

namespace {

// The rectangle from the top-left of the first cell to the bottom-right of the last one.
Rect block_rect(const GridGeometry& geometry, std::uint32_t c0, std::uint32_t r0, std::uint32_t c1,
                std::uint32_t r1) {
  // Both corners come from cell_rect, so the block follows the scroll; it is well formed only when
  // the first cell is above and left of the last.
  const Rect first = geometry.cell_rect(c0, r0);
  const Rect last = geometry.cell_rect(c1, r1);
  return {first.x0, first.y0, last.x1, last.y1};
}

Rect block_rect(const GridGeometry& geometry, const CellBounds& b) {
  return block_rect(geometry, b.first_col, b.first_row, b.last_col, b.last_row);
}

void paint_selection(const GridView& grid, scene::Scene& scene, const Affine& base,
                     const Rect& cells, const Colors& colors) {
  for (const grid::CellRange& range : grid.selection().grid_selection_ranges()) {
    // Each range is intersected with the cell area so a selection scrolled under the headers is
    // not tinted there; this fill runs outside the clipped layer, so the intersection is the only
    // clip.
    const Rect area = block_rect(grid.geometry(), range_bounds(range)).intersect(cells);
    if (!area.is_empty()) scene.fill(base, area, colors.accent.multiply_alpha(0.15));
  }
}

bool right_aligned(const CellValue& value, const NumberFormat& format) {
  // Numbers and booleans align right unless formatted as Text; e.g. 42 in a Text format stays
  // left.
  return (value.is_number() || value.is_bool()) && format.kind != FormatKind::Text;
}

void paint_cell_texts(const GridView& grid, scene::Scene& scene, const Affine& base,
                      const text_render::TextRenderer& renderer, const Colors& colors,
                      const std::vector<std::uint32_t>& cols,
                      const std::vector<std::uint32_t>& rows) {
  const GridGeometry& geometry = grid.geometry();
  const GridCells& cells = grid.cells();
  const GridTextMetrics& metrics = geometry.text_metrics();
  for (std::uint32_t row : rows) {
    for (std::uint32_t col : cols) {
      const CellCoord cell{col, row};
      // The cell under the editor is skipped so its text is not drawn twice.
      if (grid.editor() && grid.editor()->cell() == cell) continue;
      std::string text;
      Color color = colors.text;
      bool right = false;
      // Formula view shows the raw input, with formulas starting with '=' in the accent colour;
      // otherwise the formatted value is shown, with errors in the error colour.
      if (grid.formula_view()) {
        const std::string* raw = cells.raw(cell);
        if (raw == nullptr || raw->empty()) continue;
        text = *raw;
        if (text.starts_with('=')) color = colors.accent;
      } else {
        const CellValue* value = cells.value(cell);
        if (value == nullptr || value->is_empty()) continue;
        const NumberFormat format = cells.cell_format_bytes(col, row);
        text = format_cell_value(*value, format);
        // A value that formats to an empty string is skipped like an empty cell.
        if (text.empty()) continue;
        if (value->is_error()) color = colors.error;
        right = right_aligned(*value, format);
      }
      paint_cell_text(grid, scene, base, renderer, text, {color, metrics.cell_font_size},
                      geometry.cell_rect(col, row), right, metrics.cell_line_height);
    }
  }
}

// Lines on pixel centres, so a one-pixel stroke covers exactly one pixel.
double pixel_centre(double v) {
  // Example: 120.3 becomes 120.5 and 120.7 becomes 121.5.
  return std::round(v) + 0.5;
}

void paint_grid_lines(const GridGeometry& geometry, scene::Scene& scene, const Affine& base,
                      const Rect& cells, const Colors& colors,
                      const std::vector<std::uint32_t>& cols,
                      const std::vector<std::uint32_t>& rows) {
  const scene::Stroke stroke = scene::Stroke::solid(1.0);
  const Color color = colors.grid_line.multiply_alpha(0.5);
  const auto vertical = [&](double x) {
    scene.stroke(stroke, base, zarn::ui::Line{{x, cells.y0}, {x, cells.y1}}, color);
  };
  const auto horizontal = [&](double y) {
    scene.stroke(stroke, base, zarn::ui::Line{{cells.x0, y}, {cells.x1, y}}, color);
  };
  const auto column_x = [&](std::uint64_t c) {
    return pixel_centre(geometry.row_header_rect() + geometry.column_offset(c) -
                        geometry.scroll_x());
  };
  const auto row_y = [&](std::uint64_t r) {
    return pixel_centre(geometry.column_header_rect() + geometry.row_offset(r) -
                        geometry.scroll_y());
  };
  // Each visible column gets a line at its left edge; the closing edge after the last visible
  // column is drawn only when it falls inside the cell area.
  for (std::uint32_t col : cols) vertical(column_x(col));
  if (!cols.empty()) {
    // The index is widened to 64 bits so the last column plus one cannot wrap.
    const double x = column_x(std::uint64_t{cols.back()} + 1);
    if (x < cells.x1) vertical(x);
  }
  for (std::uint32_t row : rows) horizontal(row_y(row));
  if (!rows.empty()) {
    const double y = row_y(std::uint64_t{rows.back()} + 1);
    if (y < cells.y1) horizontal(y);
  }
}

void paint_fill_feedback(const GridView& grid, scene::Scene& scene, const Affine& base,
                         const Rect& cells, const Colors& colors) {
  if (const auto& drag = grid.drags().fill) {
    // During a fill drag the target comes from the drag's source and current end; without a target
    // nothing is drawn, and the fill handle is not shown.
    const auto request = fill_target(drag->source, drag->end.col, drag->end.row);
    if (!request) return;
    const Rect target = block_rect(grid.geometry(), request->target).intersect(cells);
    if (target.is_empty()) return;
    // A 1.5-pixel outline dashed 4 on and 3 off.
    const scene::Stroke dashed = scene::Stroke::solid(1.5).with_dashes({4.0, 3.0}, 0.0);
    scene.stroke(dashed, base, target, colors.accent);
    return;
  }
  const auto handle = grid.fill_handle_rect();
  if (!handle || !handle->intersects(cells)) return;
  const Rect square = handle->intersect(cells);
  // The surface-coloured stroke is drawn before the accent fill, setting the handle square off
  // from the cells with a surface-coloured border.
  scene.stroke(scene::Stroke::solid(2.0), base, square, colors.surface);
  scene.fill(base, square, colors.accent);
}

void paint_reference_outlines(const GridView& grid, scene::Scene& scene, const Affine& base,
                              const Rect& cells) {
  const auto body = active_formula_body(grid);
  if (!body) return;
  const std::vector<FormulaReference> refs = find_formula_references(*body);
  const std::vector<std::size_t> numbers = distinct_strings(refs);
  // References pair by index with the numbers from distinct_strings, and the loop stops at the
  // shorter list.
  for (std::size_t i = 0; i < refs.size() && i < numbers.size(); ++i) {
    const FormulaReference& ref = refs[i];
    const Rect area = block_rect(grid.geometry(), ref.c0, ref.r0, ref.c1, ref.r1).intersect(cells);
    if (area.is_empty()) continue;
    const Color color = reference_color(numbers[i]);
    // Each reference gets a 0.12-alpha tint and a 1.5-pixel outline in the colour picked by its
    // number.
    scene.fill(base, area, color.multiply_alpha(0.12));
    scene.stroke(scene::Stroke::solid(1.5), base, area, color);
  }
}

void paint_scrollbars(const GridGeometry& geometry, scene::Scene& scene, const Affine& base,
                      const Rect& cells, const Colors& colors) {
  for (bool vertical : {false, true}) {
    // The track is filled first and the thumb drawn over it; the corner below is filled separately
    // because neither track covers it.
    scene.fill(base,
               vertical ? geometry.vertical_scrollbar_rect() : geometry.horizontal_scrollbar_rect(),
               colors.panel);
    zarn::ui::chrome::surface::card(scene, base, geometry.scrollbar_geometry(vertical),
                                    colors.thumb, 0.0);
  }
  const Rect& view = geometry.viewport();
  scene.fill(base, Rect{cells.x1, cells.y1, view.x1, view.y1}, colors.panel);
}

}  // namespace

void paint_grid(GridView& grid, scene::Scene& scene, const Affine& base,
                const text_render::TextRenderer& renderer, const zarn::ui::tokens::Theme& theme) {
  // Fitting runs before any geometry is read because it can install new measured widths and
  // relayout the columns.
  fit_columns_as_needed(grid, renderer);

  const GridGeometry& geometry = grid.geometry();
  const Colors& colors = theme.colors;
  const Rect cells = geometry.cells_viewport();
  const std::vector<std::uint32_t> cols = geometry.visible_column_range();
  const std::vector<std::uint32_t> rows = geometry.visible_row_range();

  // The background covers the whole viewport, headers and scrollbar bands included.
  scene.fill(base, geometry.viewport(), colors.surface);
  paint_selection(grid, scene, base, cells, colors);

  // The layer clipped to the cell area keeps text overflow and outlines out of the headers and
  // scrollbars.
  scene.push_layer(scene::Blend::Normal, 1.0, base, cells);
  paint_cell_texts(grid, scene, base, renderer, colors, cols, rows);
  paint_grid_lines(geometry, scene, base, cells, colors, cols, rows);
  const CellCoord active_cell = grid.selection().active();
  // The active cell is outlined only when part of it lies inside the cell area.
  const Rect active = geometry.cell_rect(active_cell.col, active_cell.row).intersect(cells);
  if (!active.is_empty()) scene.stroke(scene::Stroke::solid(2.0), base, active, colors.accent);
  paint_fill_feedback(grid, scene, base, cells, colors);
  paint_reference_outlines(grid, scene, base, cells);
  scene.pop_layer();

  // Headers and scrollbars are drawn after the layer is popped so they cover the cells, and the
  // editor comes last to sit above everything.
  paint_grid_headers(grid, scene, base, renderer, theme);
  paint_scrollbars(geometry, scene, base, cells, colors);
  paint_cell_editor(grid, scene, base, renderer, theme);
}

}  // namespace quillo
