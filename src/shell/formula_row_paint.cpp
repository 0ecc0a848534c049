// The formula row: the name box, the "fx" label and the formula text with its caret.

#include <algorithm>

#include "grid/formula_text_paint.h"
#include "runtime/text/utf8.h"
#include "shell/window_paint.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace ui = zarn::ui;

namespace {

double stop_at(const std::vector<double>& stops, std::size_t index, double fallback) {
  return index < stops.size() ? stops[index] : fallback;
}

void paint_name_box(const PaintKit& kit, const Rect& box, const FormulaRowView& view) {
  const auto& c = kit.colors();
  const double radius = kit.theme.radius.small;
  kit.card(box, c.panel, radius);
  const double s = kit.metrics.space_s;
  if (view.name_box == nullptr) {
    // A long selection name ("A1048570:XFD1048576") is cut at the box's edge.
    kit.scene.push_layer(ui::scene::Blend::Normal, 1.0, kit.base, ui::RoundedRect{box, radius});
    kit.text(view.cell_name, kit.label(ui::text_render::Weight::Semibold), c.text, box.x0 + s,
             middle_y(box.y0, box.height(), kit.metrics.label_line_height));
    kit.scene.pop_layer();
    return;
  }
  kit.stroke(2.0, ui::RoundedRect{box.inset(1.0), std::max(radius - 1.0, 0.0)}, c.accent);
  auto& input = *view.name_box;
  if (input.text_size() != kit.metrics.label_font_size) {
    input.set_text_size(kit.metrics.label_font_size);
  }
  input.apply_layout_external(
      {box.x0 + s, box.y0 + 2.0, box.x1 - kit.metrics.space_xs, box.y1 - 2.0});
  auto maps = ui::widget::new_frame_maps();
  input.draw(kit.scene, kit.base, kit.renderer, kit.theme, maps);
}

}  // namespace

std::vector<double> formula_caret_stops(const PaintKit& kit, std::string_view text, double x0,
                                        double visible_x1) {
  const auto style = kit.body();
  std::vector<double> stops{x0};
  std::size_t byte = 0;
  // Stops past the box's edge are never seen nor clicked: a cell can hold many thousands of
  // characters, and measuring them all would cost every frame.
  while (byte < text.size() && stops.back() <= visible_x1) {
    // A malformed byte counts as one character, as utf8::char_count counts it.
    const auto decoded = utf8::decode(text, byte);
    const std::size_t next = std::min(byte + (decoded ? decoded->length : 1), text.size());
    stops.push_back(x0 + kit.measure_width(text.substr(0, next), style));
    byte = next;
  }
  return stops;
}

std::vector<double> paint_formula_row(const PaintKit& kit, const ShellRects& rects,
                                      const FormulaRowView& view) {
  const auto& c = kit.colors();
  const UiMetrics& m = kit.metrics;
  const double radius = kit.theme.radius.small;
  kit.fill(rects.formula_row, c.surface);
  paint_name_box(kit, rects.name_box, view);

  const auto fx_style = kit.body().styled();
  const Rect& fx = rects.fx;
  kit.text("fx", fx_style, c.text_muted, fx.center().x - m.fx_width / 2.0,
           middle_y(fx.y0, fx.height(), m.body_line_height));

  const Rect& box = rects.formula_text;
  kit.card(box, c.surface, radius);
  if (view.editing) {
    kit.stroke(2.0, ui::RoundedRect{box.inset(1.0), std::max(radius - 1.0, 0.0)}, c.accent);
  }
  const double x0 = box.x0 + m.space_s;
  const double y = middle_y(box.y0, box.height(), m.body_line_height);
  std::vector<double> stops = formula_caret_stops(kit, view.text, x0, box.x1);
  // Only the characters up to the box's edge are laid out; a place past it lies past the edge.
  const std::string_view shown =
      view.text.substr(0, utf8::byte_offset(view.text, stops.size() - 1));
  const double beyond = stops.back();

  kit.scene.push_layer(ui::scene::Blend::Normal, 1.0, kit.base, ui::RoundedRect{box, radius});
  if (view.editing && view.selection) {
    const double from = stop_at(stops, view.selection->first, beyond);
    const double to = stop_at(stops, view.selection->second, beyond);
    kit.fill(Rect{from, y, to, y + m.body_line_height}, c.accent.multiply_alpha(0.3));
  }
  if (shown.starts_with('=')) {
    draw_formula_text(kit.scene, kit.base, kit.renderer, shown, c.text, false, 0,
                      m.body_font_size, x0, y);
  } else {
    kit.text(shown, kit.body(), c.text, x0, y);
  }
  if (view.editing && view.caret) {
    const double x = stop_at(stops, *view.caret, beyond);
    kit.stroke(1.5, ui::Line{{x, y}, {x, y + m.body_line_height}}, c.accent);
  }
  kit.scene.pop_layer();
  return stops;
}

}  // namespace quillo
