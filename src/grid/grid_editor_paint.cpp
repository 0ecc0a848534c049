/*
 * Paints the open cell editor as a box over its cell that grows rightward across empty
 * neighbouring columns to fit the text. Inside the box it draws the selection highlight, then the
 * text with references coloured by draw_formula_text, then a caret line at the x that call
 * returns. Two layers are pushed and popped in order, the outer clipping to the cell area and the
 * inner to the box.
 */
#include <algorithm>

#include "grid/formula_text_paint.h"
#include "grid/grid_editor.h"
#include "grid/grid_paint_parts.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace scene = zarn::ui::scene;
using zarn::ui::Affine;

namespace {

// A cell counts as empty only when it holds neither a non-empty value nor a non-empty raw input.
bool cell_is_empty(const GridCells& cells, CellCoord cell) {
  const CellValue* value = cells.value(cell);
  if (value != nullptr && !value->is_empty()) return false;
  const std::string* raw = cells.raw(cell);
  return raw == nullptr || raw->empty();
}

// The right edge of the editor box: the cell widened over empty neighbours until it is at
// least `minimum` wide. Growth past the cell area's edge would be clipped away, so it stops
// there too.
double editor_right_edge(const GridView& grid, const Rect& cell_box, CellCoord cell, double minimum,
                         double limit) {
  // Stops once the box is wide enough, at the limit, past the used columns or at the first
  // occupied column. The counter is 64-bit, so cell.col + 1 cannot wrap. Example: a cell 60 wide
  // that needs 150, with empty neighbours 64 wide, grows to 124 and then 188.
  double right = cell_box.x1;
  for (std::uint64_t col = std::uint64_t{cell.col} + 1;
       right - cell_box.x0 < minimum && right < limit && col < grid.geometry().used_columns();
       ++col) {
    const auto c = static_cast<std::uint32_t>(col);
    if (!cell_is_empty(grid.cells(), {c, cell.row})) break;
    right += grid.geometry().column_width(c);
  }
  return right;
}

}  // namespace

void paint_cell_editor(const GridView& grid, scene::Scene& scene, const Affine& base,
                       const zarn::ui::text_render::TextRenderer& renderer,
                       const zarn::ui::tokens::Theme& theme) {
  // Draws nothing when the editor's cell lies wholly outside the cell area.
  if (!grid.editor()) return;
  const CellEditor& editor = *grid.editor();
  const GridGeometry& geometry = grid.geometry();
  const Rect cells = geometry.cells_viewport();
  const Rect cell_box = geometry.cell_rect(editor.cell().col, editor.cell().row);
  if (!(cell_box.y1 > cells.y0 && cell_box.x1 > cells.x0 && cell_box.x0 < cells.x1 &&
        cell_box.y0 < cells.y1)) {
    return;
  }
  const zarn::ui::tokens::Colors& colors = theme.colors;
  const float size = geometry.text_metrics().cell_font_size;
  const double z = geometry.zoom();

  // Two paddings of 6 and a margin of 8 around the text.
  const double needed = renderer.measure_width(editor.text(), size) + 20.0 * z;
  // The box is never narrower than column 0's width, even for short text.
  const double minimum = std::max(needed, geometry.column_width(0));
  const double right = editor_right_edge(grid, cell_box, editor.cell(), minimum, cells.x1);
  // Both edges are clamped to the cell area, so a cell partly scrolled off still gets a box inside
  // it.
  const Rect box{std::max(cell_box.x0, cells.x0), cell_box.y0, std::min(right, cells.x1),
                 cell_box.y1};

  scene.push_layer(scene::Blend::Normal, 1.0, base, cells);
  scene.fill(base, box, colors.surface);
  scene.stroke(scene::Stroke::solid(2.0), base, box, colors.accent);
  scene.push_layer(scene::Blend::Normal, 1.0, base, box);

  const double x = box.x0 + 6.0;
  // Centres the text's line box vertically in the editor box.
  const double y = box.y0 + (box.height() - geometry.text_metrics().cell_line_height) / 2.0;
  if (const auto span = editor.selection_span()) {
    namespace utf8 = zarn::utf8;
    const std::string_view text = editor.text();
    // The selection span is in characters, so it is turned into byte offsets before the text is
    // sliced for measuring.
    const std::size_t start = utf8::byte_offset(text, span->first);
    const std::size_t end = utf8::byte_offset(text, span->second);
    const double sel_x0 = x + renderer.measure_width(text.substr(0, start), size);
    const double sel_x1 = sel_x0 + renderer.measure_width(text.substr(start, end - start), size);
    scene.fill(base, Rect{sel_x0, box.y0 + 3.0, sel_x1, box.y1 - 3.0},
               colors.accent.multiply_alpha(0.3));
  }
  const double caret_x = draw_formula_text(scene, base, renderer, editor.text(), colors.text, true,
                                           editor.caret(), size, x, y);
  scene.stroke(scene::Stroke::solid(1.5), base,
               zarn::ui::Line{{caret_x, box.y0 + 4.0}, {caret_x, box.y1 - 4.0}}, colors.accent);
  scene.pop_layer();
  scene.pop_layer();
}

}  // namespace quillo
