#pragma once
// A 600 x 400 grid painted with a theme whose roles all differ, and pixel probes on the result.
// With the default metrics cell (c, r) spans x 56 + 108c .. and y 28 + 26r ..; the cell area is
// (56, 28, 584, 384) and the scrollbars fill the 16-pixel bands right and below it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../runtime/ui/test_theme.h"
#include "grid/grid_paint.h"
#include "runtime/ui/offscreen.h"
#include "runtime/ui/text_render.h"

namespace quillo::testing {

using zarn::ui::Color;
using zarn::ui::offscreen::Rgba8;

// `top` (straight alpha) laid over an opaque `ground`, in 8-bit components.
inline Color over(const Color& ground, const Color& top) {
  return {ground.r + (top.r - ground.r) * top.a, ground.g + (top.g - ground.g) * top.a,
          ground.b + (top.b - ground.b) * top.a, 1.0};
}

inline Rgba8 to8(const Color& c) {
  auto b = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255.0)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

inline int distance(const Rgba8& a, const Rgba8& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

inline std::string show(const Rgba8& p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
         ", " + std::to_string(p.a) + ")";
}

struct GridPaint : ::testing::Test {
  static constexpr std::uint32_t kWidth = 600, kHeight = 400;

  GridView grid = init_grid();
  zarn::ui::tokens::Theme theme = zarn::ui::testing::probe_theme();
  // Pinned so that widths do not depend on the desktop's fonts.
  zarn::ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  zarn::ui::scene::Scene scene;
  zarn::ui::offscreen::Image image;

  GridPaint() { grid.geometry().set_viewport({0.0, 0.0, kWidth, kHeight}); }

  const zarn::ui::tokens::Colors& colors() const { return theme.colors; }

  // Paints into a fresh scene and renders it strictly, so unbalanced layers fail the test.
  void paint() {
    scene.reset();
    paint_grid(grid, scene, zarn::ui::Affine::identity(), renderer, theme);
    auto rendered = zarn::ui::offscreen::OffscreenRenderer(kWidth, kHeight).render(scene);
    ASSERT_TRUE(rendered) << rendered.error();
    image = std::move(*rendered);
  }

  Rgba8 at(std::uint32_t x, std::uint32_t y) const { return image.pixel(x, y); }

  // The pixel shows `expected` within rounding.
  ::testing::AssertionResult shows(std::uint32_t x, std::uint32_t y, const Color& expected,
                                   int tolerance = 4) const {
    const Rgba8 got = at(x, y), want = to8(expected);
    if (distance(got, want) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << show(got) << ", expected " << show(want);
  }

  static double cell_x(std::uint32_t col) { return 56.0 + 108.0 * col; }
  static double cell_y(std::uint32_t row) { return 28.0 + 26.0 * row; }

  // Pixels of the cell's inside (3 pixels off its edges) that differ clearly from the surface.
  struct Ink {
    int count = 0;
    int min_x = 1 << 30, max_x = -1;
    Rgba8 strongest;  // the pixel farthest from the surface
  };
  Ink ink_in(double x0, double y0, double x1, double y1) const {
    Ink ink;
    const Rgba8 ground = to8(theme.colors.surface);
    int best = -1;
    for (auto y = static_cast<std::uint32_t>(y0); y < static_cast<std::uint32_t>(y1); ++y) {
      for (auto x = static_cast<std::uint32_t>(x0); x < static_cast<std::uint32_t>(x1); ++x) {
        const int d = distance(at(x, y), ground);
        if (d < 90) continue;
        ++ink.count;
        ink.min_x = std::min<int>(ink.min_x, x);
        ink.max_x = std::max<int>(ink.max_x, x);
        if (d > best) best = d, ink.strongest = at(x, y);
      }
    }
    return ink;
  }
  Ink cell_ink(std::uint32_t col, std::uint32_t row) const {
    return ink_in(cell_x(col) + 3, cell_y(row) + 3, cell_x(col) + 105, cell_y(row) + 23);
  }

  void put(std::uint32_t col, std::uint32_t row, CellValue value, std::string raw = {},
           std::optional<NumberFormat> format = std::nullopt) {
    sheet_values[{col, row}] = std::move(value);
    if (!raw.empty()) sheet_raw[{col, row}] = std::move(raw);
    if (format) sheet_formats[{col, row}] = *format;
  }
  void install() { grid.set_sheet_data(sheet_raw, sheet_formats, sheet_values); }

  CellMap<std::string> sheet_raw;
  FormatMap sheet_formats;
  CellMap<CellValue> sheet_values;
};

// The hue of ink: which channel dominates, for telling role colours apart in antialiased text.
inline bool reddish(const Rgba8& p) {
  return p.r > 200 && p.r - p.g > 80 && std::abs(p.g - p.b) < 20;
}
inline bool bluish(const Rgba8& p) {
  return p.b > 200 && p.b - p.r > 80 && std::abs(p.r - p.g) < 20;
}
inline bool greyish_dark(const Rgba8& p) {
  return p.r < 140 && std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12;
}

}  // namespace quillo::testing
