// Pixel probes on the screenshot scenes: for each scene, one place taken from the application's
// own layout where the picture shows that scene and not another (the menu open, the palette
// over a dimmed window, the editor's reference colours, the sample's values), compared with the
// plain scene's picture at the same size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/screenshot.h"
#include "grid/reference_colors.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/launch.h"
#include "runtime/ui/offscreen.h"

namespace quillo {
namespace {

namespace ui = zarn::ui;
using ui::launch::WindowSize;
using ui::offscreen::Image;
using ui::offscreen::Rgba8;

constexpr WindowSize kWide{1280, 800};
// Narrow enough that the toolbar folds its last buttons into "More".
constexpr WindowSize kNarrow{320, 240};

struct Shot {
  std::unique_ptr<SceneShot> shot;
  Image image;
  ui::tokens::Theme theme;
  QuilloApp& app() const { return shot->app(); }
  const ShellRects& rects() const { return app().chrome().rects(); }
  Rect cell(std::uint32_t col, std::uint32_t row) const {
    return app().grid().geometry().cell_rect(col, row);
  }
};

Shot take(std::optional<std::string_view> scene, WindowSize size) {
  Shot s{std::make_unique<SceneShot>(scene), {}, ui::launch::shot_theme({.size = size})};
  auto image = s.shot->render(size);
  EXPECT_TRUE(image) << (image ? "" : image.error());
  if (image) s.image = std::move(*image);
  return s;
}

int distance(const Rgba8& a, const Rgba8& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

Rgba8 rgba(const ui::Color& c) {
  auto b = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255.0)); };
  return {b(c.r), b(c.g), b(c.b), 255};
}

// Calls `visit` for every whole pixel inside `r` and the image.
void each_pixel(const Image& image, const Rect& r, const std::function<void(Rgba8)>& visit) {
  const auto x0 = static_cast<std::uint32_t>(std::max(0.0, std::ceil(r.x0)));
  const auto y0 = static_cast<std::uint32_t>(std::max(0.0, std::ceil(r.y0)));
  const auto x1 =
      static_cast<std::uint32_t>(std::clamp(std::floor(r.x1), 0.0, 1.0 * image.width()));
  const auto y1 =
      static_cast<std::uint32_t>(std::clamp(std::floor(r.y1), 0.0, 1.0 * image.height()));
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) visit(image.pixel(x, y));
  }
}

// Pixels of `r` where the two pictures differ by more than antialiasing noise.
int changed(const Image& a, const Image& b, const Rect& r) {
  std::vector<Rgba8> first;
  each_pixel(a, r, [&](Rgba8 p) { first.push_back(p); });
  std::size_t i = 0;
  int count = 0;
  each_pixel(b, r, [&](Rgba8 p) { count += distance(first[i++], p) > 24; });
  return count;
}

// Pixels of `r` within `tolerance` of `colour`.
int near_colour(const Image& image, const Rect& r, const ui::Color& colour, int tolerance) {
  const Rgba8 want = rgba(colour);
  int count = 0;
  each_pixel(image, r, [&](Rgba8 p) { count += distance(p, want) <= tolerance; });
  return count;
}

// What a reference's fill of `colour` at 12 % makes of the cell's ground.
ui::Color reference_tint(const ui::Color& colour, const ui::Color& ground) {
  auto mix = [](double a, double b) { return a * 0.88 + b * 0.12; };
  return {mix(ground.r, colour.r), mix(ground.g, colour.g), mix(ground.b, colour.b), 1.0};
}

// The darkest pixel of `r` (the sum of its channels), 765 for white or nothing.
int darkest(const Image& image, const Rect& r) {
  int least = 765;
  each_pixel(image, r, [&](Rgba8 p) { least = std::min(least, p.r + p.g + p.b); });
  return least;
}

bool has_ink(const Image& image, const Rect& r) {
  return darkest(image, r.inset(2.0)) < 3 * 128;
}

// Where the status pill sits: the bottom right of the grid area, above its scrollbar.
Rect pill_band(const Shot& s) {
  const Rect& grid = s.rects().grid;
  return {grid.x1 - 420.0, grid.y1 - 80.0, grid.x1 - 8.0, grid.y1 - 16.0};
}

struct Probe {
  const char* scene;
  WindowSize size;
  const char* compared_with;  // the scene of the reference picture
  std::function<void(const Shot& shot, const Shot& reference)> check;
};

// At least a tenth of a popup's rectangle is painted differently.
void expect_changed(const Shot& s, const Shot& ref, const Rect& r, const char* what) {
  ASSERT_FALSE(r.is_empty()) << what;
  const double pixels = r.width() * r.height();
  EXPECT_GT(changed(s.image, ref.image, r), pixels / 10.0) << what;
}

// A short text that differs: a few hundred pixels of glyphs.
void expect_text_changed(const Shot& s, const Shot& ref, const Rect& r, const char* what) {
  EXPECT_GT(changed(s.image, ref.image, r), 100) << what;
}

const Probe kProbes[] = {
    {"", kWide, "",
     [](const Shot& s, const Shot&) {
       // The sample budget's amounts are drawn in B2:D6; a cell beyond it stays blank.
       for (std::uint32_t col = 1; col <= 3; ++col) {
         for (std::uint32_t row = 1; row <= 5; ++row) {
           EXPECT_TRUE(has_ink(s.image, s.cell(col, row))) << col << "," << row;
         }
       }
       EXPECT_FALSE(has_ink(s.image, s.cell(9, 14)));
     }},
    {"file", kWide, "",
     [](const Shot& s, const Shot& ref) { expect_changed(s, ref, s.rects().menu, "the menu"); }},
    {"format", kWide, "",
     [](const Shot& s, const Shot& ref) { expect_changed(s, ref, s.rects().menu, "the menu"); }},
    {"more", kNarrow, "",
     [](const Shot& s, const Shot& ref) {
       ASSERT_TRUE(s.app().chrome().toolbar_collapsed());
       expect_changed(s, ref, s.rects().menu, "the menu");
     }},
    {"docsettings", kWide, "",
     [](const Shot& s, const Shot& ref) {
       expect_changed(s, ref, s.rects().settings, "the settings panel");
     }},
    {"editing", kWide, "",
     [](const Shot& s, const Shot& ref) {
       // The editor over E2 shows the formula instead of its value.
       expect_text_changed(s, ref, s.cell(4, 1), "the editor");
     }},
    {"pointmode", kWide, "",
     [](const Shot& s, const Shot&) {
       // "=B2+C2": B2 washed in the first reference colour, C2 in the second. (The plain
       // scene's =SUM(B2:D2) washes both in the first.)
       const ui::Color ground = s.theme.colors.surface;
       const ui::Color first = reference_tint(reference_color(0), ground);
       const ui::Color second = reference_tint(reference_color(1), ground);
       const Rect b2 = s.cell(1, 1).inset(3.0);
       const Rect c2 = s.cell(2, 1).inset(3.0);
       EXPECT_GT(near_colour(s.image, b2, first, 4), b2.width() * b2.height() / 2.0);
       EXPECT_GT(near_colour(s.image, c2, second, 4), c2.width() * c2.height() / 2.0);
       EXPECT_EQ(near_colour(s.image, c2, first, 4), 0);
       EXPECT_TRUE(has_ink(s.image, s.cell(2, 9)));
     }},
    {"summary", kWide, "",
     [](const Shot& s, const Shot& ref) { expect_text_changed(s, ref, pill_band(s), "the pill"); }},
    {"multiselect", kWide, "",
     [](const Shot& s, const Shot& ref) {
       // Cells of both ranges other than the active one carry the selection's tint.
       EXPECT_GT(changed(s.image, ref.image, s.cell(1, 3).inset(3.0)), 0);
       EXPECT_GT(changed(s.image, ref.image, s.cell(4, 5).inset(3.0)), 0);
     }},
    {"tabmenu", kWide, "",
     [](const Shot& s, const Shot& ref) {
       expect_changed(s, ref, s.rects().tab_menu, "the tab menu");
     }},
    {"fbarselect", kWide, "editing",
     [](const Shot& s, const Shot& ref) {
       // The same editor, with characters 5 to 10 of the formula text highlighted.
       EXPECT_GT(changed(s.image, ref.image, s.rects().formula_text), 20);
     }},
    {"commandpalette", kWide, "",
     [](const Shot& s, const Shot& ref) {
       expect_changed(s, ref, s.app().palette().rect(), "the palette");
       // Everything around it is dimmed.
       const Rgba8 dim = s.image.pixel(2, s.image.height() - 3);
       const Rgba8 plain = ref.image.pixel(2, ref.image.height() - 3);
       EXPECT_NEAR(dim.g, plain.g * (145.0 / 255.0), 6.0);
     }},
    {"fillseries", kWide, "",
     [](const Shot& s, const Shot& ref) {
       for (std::uint32_t col = 1; col <= 3; ++col) {
         for (std::uint32_t row = 15; row <= 20; ++row) {
           EXPECT_TRUE(has_ink(s.image, s.cell(col, row))) << col << "," << row;
           EXPECT_FALSE(has_ink(ref.image, ref.cell(col, row))) << col << "," << row;
         }
       }
     }},
    {"scrollbars", kWide, "",
     [](const Shot& s, const Shot& ref) {
       // Other row numbers or column letters in the header bands.
       const auto& g = s.app().grid().geometry();
       const Rect grid = s.rects().grid;
       const Rect rows{grid.x0, grid.y0, grid.x0 + g.row_header_width(), grid.y1};
       const Rect cols{grid.x0, grid.y0, grid.x1, grid.y0 + g.column_header_height()};
       EXPECT_GT(changed(s.image, ref.image, rows) + changed(s.image, ref.image, cols), 20);
     }},
    {"pasteformula", kWide, "",
     [](const Shot& s, const Shot& ref) {
       // F2's average gives way to the pasted sum.
       expect_text_changed(s, ref, s.cell(5, 1), "F2");
     }},
    {"loading", kWide, "",
     [](const Shot& s, const Shot& ref) {
       // The scrim washes the sample's values out.
       EXPECT_LT(darkest(ref.image, ref.cell(1, 1)), 300);
       EXPECT_GT(darkest(s.image, s.cell(1, 1)), 600);
     }},
    {"error", kWide, "",
     [](const Shot& s, const Shot& ref) { expect_text_changed(s, ref, pill_band(s), "the pill"); }},
    {"conflict", kWide, "error",
     [](const Shot& s, const Shot& ref) { expect_text_changed(s, ref, pill_band(s), "the pill"); }},
    {"reducedmotion", kWide, "",
     [](const Shot& s, const Shot& ref) { expect_text_changed(s, ref, pill_band(s), "the pill"); }},
    {"charts", kWide, "",
     [](const Shot& s, const Shot& ref) {
       const auto& buttons = s.app().chrome().hits().card_buttons;
       ASSERT_FALSE(buttons.empty());
       for (const auto& button : buttons) expect_changed(s, ref, button.rect, "a card");
     }},
};

TEST(ScenePixels, EachSceneShowsWhatItIs) {
  // The status pill fades with time: a fixed clock keeps every picture comparable.
  ui::clock::ManualClock clock(ui::clock::Instant{} + std::chrono::hours(3));
  ui::clock::ScopedClock fixed(clock);
  for (const Probe& probe : kProbes) {
    SCOPED_TRACE(*probe.scene ? probe.scene : "(no scene)");
    const auto name = [](const char* n) {
      return *n ? std::optional<std::string_view>(n) : std::nullopt;
    };
    const Shot shot = take(name(probe.scene), probe.size);
    const Shot reference = take(name(probe.compared_with), probe.size);
    probe.check(shot, reference);
  }
}

TEST(ScenePixels, ChartsAndCommentsAreOnePicture) {
  ui::clock::ManualClock clock(ui::clock::Instant{} + std::chrono::hours(3));
  ui::clock::ScopedClock fixed(clock);
  const Shot charts = take("charts", kWide);
  const Shot comments = take("comments", kWide);
  EXPECT_EQ(changed(charts.image, comments.image, {0, 0, 1280, 800}), 0);
  // Every run makes fresh chart identities; the cards keep their order all the same.
  for (int run = 0; run < 8; ++run) {
    SceneShot shot("charts");
    const auto& shown = shot.app().projection().charts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Quarterly spend");
    EXPECT_EQ(shown[1].title, "Monthly trend");
  }
}

}  // namespace
}  // namespace quillo
