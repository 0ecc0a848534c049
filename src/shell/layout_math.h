#pragma once
// Checked arithmetic for the shell's layout: a display scale of 0 or NaN, a measured width that
// is not a number and a window of one pixel must never yield a negative size or a rectangle
// outside the window.

#include <algorithm>
#include <cmath>

#include "runtime/ui/geometry.h"

namespace quillo::shell_math {

using Rect = zarn::ui::Rect;

// NaN reads as `lo`; the bounds are assumed ordered.
inline double clamp_to(double v, double lo, double hi) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  return v;
}

// A display scale that layout can use: anything but a positive finite number lays out at 1.
inline double usable_scale(double scale) {
  return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

// A measured or computed length: NaN and negative lengths count as 0.
inline double length(double v) {
  return v >= 0.0 ? v : 0.0;
}

// `r` cut to the band: every edge clamped inside it, x1 never left of x0.
inline Rect clip_to(const Rect& r, const Rect& band) {
  const double x0 = clamp_to(r.x0, band.x0, band.x1);
  const double y0 = clamp_to(r.y0, band.y0, band.y1);
  return {x0, y0, clamp_to(r.x1, x0, band.x1), clamp_to(r.y1, y0, band.y1)};
}

// `r` moved inside `bounds` as far as it fits, then cut to them.
inline Rect fit_inside(const Rect& r, const Rect& bounds) {
  const double w = std::min(length(r.width()), length(bounds.width()));
  const double h = std::min(length(r.height()), length(bounds.height()));
  const double x0 = clamp_to(r.x0, bounds.x0, bounds.x1 - w);
  const double y0 = clamp_to(r.y0, bounds.y0, bounds.y1 - h);
  return {x0, y0, x0 + w, y0 + h};
}

}  // namespace quillo::shell_math
