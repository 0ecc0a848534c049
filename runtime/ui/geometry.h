#pragma once
// Plane geometry in logical units with y growing downwards.

#include <algorithm>
#include <cmath>

namespace zarn::ui {

struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0.0;
  double height = 0.0;
  friend bool operator==(const Size&, const Size&) = default;
};

// (x0, y0) is the top-left corner and (x1, y1) the bottom-right one. Containment is
// half-open: a point on the right or bottom edge lies outside.
struct Rect {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;

  static Rect from_origin_size(Point origin, Size size) {
    return {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
  }
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  Size size() const { return {width(), height()}; }
  Point origin() const { return {x0, y0}; }
  Point center() const { return {(x0 + x1) / 2.0, (y0 + y1) / 2.0}; }
  bool is_empty() const { return !(x1 > x0 && y1 > y0); }
  bool contains(Point p) const { return x0 <= p.x && p.x < x1 && y0 <= p.y && p.y < y1; }
  // Positive amounts shrink the rectangle.
  Rect inset(double left, double top, double right, double bottom) const {
    return {x0 + left, y0 + top, x1 - right, y1 - bottom};
  }
  Rect inset(double all) const { return inset(all, all, all, all); }
  Rect intersect(const Rect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool intersects(const Rect& o) const { return !intersect(o).is_empty(); }
  // The smallest rectangle holding both.
  Rect united(const Rect& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  Rect translated(double dx, double dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct RoundedRect {
  Rect rect;
  double radius = 0.0;
  friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

struct Line {
  Point p0;
  Point p1;
  friend bool operator==(const Line&, const Line&) = default;
};

// Affine map x' = a x + c y + e, y' = b x + d y + f (the cairo convention).
struct Affine {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  static Affine identity() { return {}; }
  static Affine translate(double dx, double dy) { return {1.0, 0.0, 0.0, 1.0, dx, dy}; }
  static Affine scale(double sx, double sy) { return {sx, 0.0, 0.0, sy, 0.0, 0.0}; }
  static Affine scale(double s) { return scale(s, s); }

  // The map that applies `inner` first, then this one.
  Affine operator*(const Affine& inner) const {
    return {a * inner.a + c * inner.b,     b * inner.a + d * inner.b,
            a * inner.c + c * inner.d,     b * inner.c + d * inner.d,
            a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
  }
  // This transform followed by a translation in the outer space.
  Affine then_translate(double dx, double dy) const { return translate(dx, dy) * *this; }
  // A translation in the local space, then this transform (drawing "at (x, y)").
  Affine pre_translate(double dx, double dy) const { return *this * translate(dx, dy); }
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  friend bool operator==(const Affine&, const Affine&) = default;
};

}  // namespace zarn::ui
