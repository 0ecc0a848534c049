/*
 * Replays a scene's commands onto a Cairo context by visiting each with a Replayer that carries
 * the base transform and the layer depth. Every drawing command sets the full matrix base * own,
 * builds a fresh path, then fills, strokes or shows Pango text; a layer is a save, clip and
 * push_group, and its alpha is applied when it is popped. Commands whose matrix is non-finite or
 * singular are skipped, and values Cairo would reject are replaced, so the context stays out of
 * its error state. Strict mode checks layer balance before drawing; the replay loop itself skips
 * stray pops and closes leftover layers.
 */
#include "runtime/ui/scene_cairo.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <pango/pangocairo.h>

#include "runtime/ui/pango_font.h"

namespace zarn::ui::scene {
namespace {

void set_matrix(cairo_t* cr, const Affine& m) {
  cairo_matrix_t matrix;
  // The Affine fields map in order onto Cairo's xx, yx, xy, yy, x0 and y0.
  cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
  cairo_set_matrix(cr, &matrix);
}

bool finite(const Affine& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

// Cairo refuses singular matrices by putting the context into an error state for good.
bool drawable(const Affine& m) {
  // A near-zero determinant counts as singular too: scaling both axes by 1e-7 gives 1e-14, below
  // 1e-12, so it is skipped.
  return finite(m) && std::abs(m.a * m.d - m.b * m.c) > 1e-12;
}

void set_color(cairo_t* cr, const Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void rounded_rect_path(cairo_t* cr, const RoundedRect& rr) {
  const Rect& r = rr.rect;
  double w = r.width();
  double h = r.height();
  // The radius is capped at half the shorter side: a 100 by 20 rect asking for 15 gets 10, making
  // its short ends semicircles. The inner max keeps the cap at 0 for inverted rects.
  double radius = std::clamp(rr.radius, 0.0, std::max(0.0, std::min(w, h) / 2.0));
  // Written as a negated test so that a NaN radius, which clamp passes through, also falls back to
  // a plain rectangle.
  if (!(radius > 0.0)) {
    cairo_rectangle(cr, r.x0, r.y0, w, h);
    return;
  }
  constexpr double kPi = std::numbers::pi;
  cairo_new_sub_path(cr);
  // Corners run top-right, bottom-right, bottom-left, top-left; each cairo_arc joins its start to
  // the previous arc's end, which draws the straight edges.
  cairo_arc(cr, r.x1 - radius, r.y0 + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, r.x1 - radius, r.y1 - radius, radius, 0, kPi / 2);
  cairo_arc(cr, r.x0 + radius, r.y1 - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, r.x0 + radius, r.y0 + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void shape_path(cairo_t* cr, const Shape& shape) {
  // Each command starts from an empty path; an empty rect or an empty point list adds nothing, so
  // a fill of it draws nothing.
  cairo_new_path(cr);
  std::visit(
      [cr](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Rect>) {
          if (!s.is_empty()) cairo_rectangle(cr, s.x0, s.y0, s.width(), s.height());
        } else if constexpr (std::is_same_v<T, RoundedRect>) {
          if (!s.rect.is_empty()) rounded_rect_path(cr, s);
        } else if constexpr (std::is_same_v<T, Line>) {
          cairo_move_to(cr, s.p0.x, s.p0.y);
          cairo_line_to(cr, s.p1.x, s.p1.y);
        } else {
          if (s.points.empty()) return;
          // A single point only moves the current point, so it draws nothing.
          cairo_move_to(cr, s.points[0].x, s.points[0].y);
          for (std::size_t i = 1; i < s.points.size(); ++i) {
            cairo_line_to(cr, s.points[i].x, s.points[i].y);
          }
          if (s.closed) cairo_close_path(cr);
        }
      },
      shape);
}

cairo_line_join_t cairo_join(Join j) {
  switch (j) {
    case Join::Miter:
      return CAIRO_LINE_JOIN_MITER;
    case Join::Round:
      return CAIRO_LINE_JOIN_ROUND;
    case Join::Bevel:
      return CAIRO_LINE_JOIN_BEVEL;
  }
  // Reached only by a value outside the enum, for example one cast from an integer.
  return CAIRO_LINE_JOIN_ROUND;
}

cairo_line_cap_t cairo_cap(Cap c) {
  switch (c) {
    case Cap::Butt:
      return CAIRO_LINE_CAP_BUTT;
    case Cap::Round:
      return CAIRO_LINE_CAP_ROUND;
    case Cap::Square:
      return CAIRO_LINE_CAP_SQUARE;
  }
  return CAIRO_LINE_CAP_ROUND;
}

void apply_stroke(cairo_t* cr, const Stroke& s) {
  // A non-finite or non-positive width becomes 0 rather than reaching Cairo.
  cairo_set_line_width(cr, std::isfinite(s.width) && s.width > 0.0 ? s.width : 0.0);
  cairo_set_line_join(cr, cairo_join(s.join));
  cairo_set_line_cap(cr, cairo_cap(s.cap));
  // 4.0 is also Stroke's default limit.
  cairo_set_miter_limit(cr, std::isfinite(s.miter_limit) ? s.miter_limit : 4.0);
  // Cairo rejects negative dashes and all-zero patterns; such a pattern draws solid.
  bool valid = !s.dashes.empty();
  double total = 0.0;
  for (double d : s.dashes) {
    if (!std::isfinite(d) || d < 0.0) valid = false;
    total += d;
  }
  // {4, 2} draws dashes; {0, 0} sums to 0 and {4, -1} has a negative entry, so both draw solid.
  if (valid && total > 0.0) {
    cairo_set_dash(cr, s.dashes.data(), static_cast<int>(s.dashes.size()),
                   std::isfinite(s.dash_offset) ? s.dash_offset : 0.0);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0.0);
  }
}

void draw_text(cairo_t* cr, const TextCmd& t) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* context = pango_layout_get_context(layout);
  // The context is configured first, and the layout is told about it so its cached font metrics
  // are recomputed.
  pango_font::configure_context(context);
  pango_layout_context_changed(layout);
  PangoFontDescription* desc = pango_font::describe(t.font);
  pango_layout_set_font_description(layout, desc);
  // The layout keeps its own copy of the description, so it can be freed at once.
  pango_font_description_free(desc);
  // Newlines are shown as glyphs instead of starting new lines, keeping the text to the one line
  // box.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, t.text.data(), static_cast<int>(t.text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Pango extents are in Pango units; dividing by PANGO_SCALE gives user units. A 20-unit line box
  // with a natural height of 16 puts the text's top at 2.
  double natural = static_cast<double>(logical.height) / PANGO_SCALE;
  // Centre the font's natural line inside the requested line box.
  cairo_move_to(cr, 0.0, (t.line_height - natural) / 2.0);
  set_color(cr, t.color);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

struct Replayer {
  cairo_t* cr;
  Affine base;
  // Tracks the open layers; pending_alpha holds one entry per open layer.
  int depth = 0;

  void operator()(const FillCmd& c) {
    Affine m = base * c.transform;
    // A skipped command leaves the context as it was.
    if (!drawable(m)) return;
    set_matrix(cr, m);
    shape_path(cr, c.shape);
    set_color(cr, c.color);
    cairo_fill(cr);
  }
  void operator()(const StrokeCmd& c) {
    Affine m = base * c.transform;
    if (!drawable(m)) return;
    set_matrix(cr, m);
    shape_path(cr, c.shape);
    apply_stroke(cr, c.style);
    set_color(cr, c.color);
    cairo_stroke(cr);
  }
  void operator()(const TextCmd& c) {
    Affine m = base * c.transform;
    if (!drawable(m) || c.text.empty()) return;
    set_matrix(cr, m);
    draw_text(cr, c);
  }
  void operator()(const PushLayerCmd& c) {
    // Saved before clipping, so the restore in pop removes this layer's clip and matrix.
    cairo_save(cr);
    Affine m = base * c.transform;
    if (drawable(m)) {
      set_matrix(cr, m);
      shape_path(cr, c.clip);
      cairo_clip(cr);
    } else {
      // With no usable matrix the layer is clipped to nothing, so its contents are hidden rather
      // than drawn unclipped; it is still pushed so that its pop stays matched.
      cairo_reset_clip(cr);
      cairo_rectangle(cr, 0, 0, 0, 0);
      cairo_clip(cr);
    }
    // Drawing inside the layer goes to an intermediate group that pop composites with the layer's
    // alpha.
    cairo_push_group(cr);
    // A NaN or infinite alpha becomes 1, and others are clamped: 1.5 becomes 1, -0.2 becomes 0.
    pending_alpha.push_back(std::isfinite(c.alpha) ? std::clamp(c.alpha, 0.0, 1.0) : 1.0);
    ++depth;
  }
  void operator()(const PopLayerCmd&) { pop(); }

  void pop() {
    // pop runs only with depth above 0, so the vector is not empty here.
    double alpha = pending_alpha.back();
    pending_alpha.pop_back();
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    // Painting is still limited by this layer's clip, which the following restore removes.
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    --depth;
  }

  std::vector<double> pending_alpha;
};

}  // namespace

std::expected<void, std::string> replay(const Scene& scene, cairo_t* cr, const Affine& base,
                                        ReplayMode mode) {
  if (mode == ReplayMode::Strict) {
    // Strict pre-pass: push, pop, pop reaches -1 at the second pop and fails; push, push, pop ends
    // at 1 and reports one open layer.
    int depth = 0;
    for (const auto& cmd : scene.commands()) {
      if (std::holds_alternative<PushLayerCmd>(cmd)) ++depth;
      if (std::holds_alternative<PopLayerCmd>(cmd) && --depth < 0) {
        return std::unexpected(std::string("scene pops a layer that was never pushed"));
      }
    }
    if (depth != 0) return std::unexpected(fmt::format("scene leaves {} layers open", depth));
  }
  // The outer save keeps the per-command matrices, sources and dashes from leaking to the caller.
  cairo_save(cr);
  Replayer replayer{cr, base};
  for (const auto& cmd : scene.commands()) {
    // A stray pop can only reach here in Resilient mode, as Strict has already refused it.
    if (std::holds_alternative<PopLayerCmd>(cmd) && replayer.depth == 0) continue;
    std::visit(replayer, cmd);
  }
  while (replayer.depth > 0) replayer.pop();
  cairo_restore(cr);
  // Cairo errors persist on the context, so one check after the replay catches any command's
  // failure.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    return std::unexpected(fmt::format("cairo: {}", cairo_status_to_string(cairo_status(cr))));
  }
  return {};
}

}  // namespace zarn::ui::scene
