/*
 * Derives the grid's text metrics from the theme, with cells at the body size and headers at the
 * label size, both at line height 1.25 and measured by the renderer.
 */
#include "grid/text_metrics.h"

namespace quillo {

namespace text_render = zarn::ui::text_render;

text_render::TextStyle sized_text_style(const text_render::TextRenderer& renderer, float size) {
  // Only the line height is overridden; the rest of the renderer's style for this size is kept.
  text_render::TextStyle style = renderer.style(size);
  style.line_height = 1.25f;
  return style;
}

GridTextMetrics measure_grid_text_metrics(const text_render::TextRenderer& renderer,
                                          const zarn::ui::tokens::Theme& theme) {
  const text_render::TextStyle cell = sized_text_style(renderer, theme.text.body);
  const text_render::TextStyle header = sized_text_style(renderer, theme.text.label);
  const zarn::ui::Size ag = renderer.measure("Ag", cell);
  // The four-digit header sample sets both the header line height and the row label width.
  const zarn::ui::Size digits = renderer.measure("9999", header);
  GridTextMetrics metrics;
  metrics.scale = theme.scale;
  metrics.cell_line_height = ag.height;
  metrics.header_line_height = digits.height;
  metrics.row_label_width = digits.width;
  metrics.cell_padding = theme.space.s;
  metrics.header_padding = theme.space.m;
  metrics.cell_font_size = cell.size;
  metrics.header_font_size = header.size;
  return metrics;
}

}  // namespace quillo
