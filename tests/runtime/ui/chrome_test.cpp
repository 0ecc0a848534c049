/*
 * Renders small scenes through the offscreen renderer at 100 by 100 pixels and reads pixels back.
 * The checks cover the shell panel, the scrim and selection tiers, the edge outline's geometry and
 * colour, and the card and status pill. Expected colours come from the probe theme through rgba,
 * so flat areas are compared exactly.
 */
#include "runtime/ui/chrome.h"

#include <gtest/gtest.h>

#include "runtime/ui/offscreen.h"
#include "runtime/ui/status_bubble.h"
#include "test_theme.h"

namespace zarn::ui::chrome {
namespace {

using offscreen::Rgba8;

Rgba8 rgba(const Color& c) {
  // Scales a 0..1 channel to 0..255 and rounds to nearest; for example 0.5 gives 127.5 + 0.5,
  // which truncates to 128.
  auto to8 = [](double v) { return static_cast<std::uint8_t>(v * 255.0 + 0.5); };
  return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
}

const tokens::Theme kTheme = testing::probe_theme();

offscreen::Image render(const scene::Scene& scene) {
  auto image = offscreen::OffscreenRenderer(100, 100).render(scene);
  // Records a failed render as a test failure before the image is used.
  EXPECT_TRUE(image);
  return *image;
}

TEST(Chrome, PanelHasGroundInsideBorderOnItsEdgeAndShadowBelow) {
  scene::Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 100, 100}, kTheme.colors.surface);
  shell::panel(scene, Affine::identity(), RoundedRect{{20, 20, 80, 60}, 6}, kTheme);
  auto image = render(scene);
  // The panel spans x 20..80 and y 20..60. (50, 40) is inside it, row 20 is the top edge, and
  // column 79 is the last column before the right edge at 80.
  EXPECT_EQ(image.pixel(50, 40), rgba(kTheme.colors.panel_ground));
  EXPECT_EQ(image.pixel(50, 20), rgba(kTheme.colors.panel_border));  // top edge row
  EXPECT_EQ(image.pixel(79, 40), rgba(kTheme.colors.panel_border));  // right edge column
  // Row 62 lies just below the panel's bottom at 60, where its shadow darkens the surface. Row 90
  // is beyond the shadow's reach.
  auto below = image.pixel(50, 62);  // shadow: darker than the surface
  EXPECT_LT(below.r, rgba(kTheme.colors.surface).r);
  EXPECT_EQ(image.pixel(50, 90), rgba(kTheme.colors.surface));
}

TEST(Chrome, ScrimAndSelectionTiers) {
  scene::Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 100, 100}, Color::white());
  shell::scrim(scene, Affine::identity(), Rect{0, 0, 50, 100}, kTheme, 0.5);
  auto image = render(scene);
  Rgba8 washed = image.pixel(10, 10);
  // The scrim covers the left half at opacity 0.5, and the expected red is the midpoint of 255 and
  // 128. The tolerance of 2 absorbs blend rounding, while x 60 lies outside the scrim and stays
  // white.
  EXPECT_NEAR(washed.r, (255 + 128) / 2, 2);
  EXPECT_NEAR(washed.g, 128, 2);
  EXPECT_EQ(image.pixel(60, 10), (Rgba8{255, 255, 255, 255}));

  // With both flags false the fill is fully transparent. The first flag alone adds an outline
  // while the second alone does not, and both together fill more opaquely than the first alone.
  EXPECT_EQ(shell::selection_tier(kTheme, false, false).fill.a, 0.0);
  EXPECT_FALSE(shell::selection_tier(kTheme, false, true).outline);
  EXPECT_TRUE(shell::selection_tier(kTheme, true, false).outline);
  EXPECT_GT(shell::selection_tier(kTheme, true, true).fill.a,
            shell::selection_tier(kTheme, true, false).fill.a);
}

TEST(Chrome, EdgeOutlineKeepsAHairlineInsideAndEdgeColourContrasts) {
  // Every side moves in half a pixel and the radius shrinks by the same 0.5, so 10..20 becomes
  // 10.5..19.5 with radius 4 becoming 3.5. A one-pixel hairline centred on that path stays inside
  // the shape.
  RoundedRect outline = surface::edge_outline({{10, 10, 20, 20}, 4});
  EXPECT_EQ(outline.rect, (Rect{10.5, 10.5, 19.5, 19.5}));
  EXPECT_DOUBLE_EQ(outline.radius, 3.5);
  // The edge colour differs from both extremes: its luma is below pure white's and above pure
  // black's.
  EXPECT_LT(surface::edge_color(Color::white()).luma(), 1.0);
  EXPECT_GT(surface::edge_color(Color::black()).luma(), 0.0);
}

TEST(Chrome, CardAndPillPaintTheirColours) {
  scene::Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 100, 100}, kTheme.colors.surface);
  surface::card(scene, Affine::identity(), Rect{10, 10, 40, 40}, kTheme.colors.thumb, 0);
  text_render::TextRenderer text("DejaVu Sans");
  status_bubble::StatusBubble::draw_pill(scene, Affine::identity(), text, kTheme,
                                         Rect{10, 60, 90, 90}, "Saved", text.style(12));
  auto image = render(scene);
  // The card fills 10..40 with radius 0, so (25, 25) is plain thumb colour. The pill spans 10..90
  // by 60..90: its right part at (85, 75) shows panel ground, and the corner (10, 60) falls
  // outside its rounded end.
  EXPECT_EQ(image.pixel(25, 25), rgba(kTheme.colors.thumb));
  EXPECT_EQ(image.pixel(85, 75), rgba(kTheme.colors.panel_ground));
  EXPECT_EQ(image.pixel(10, 60), rgba(kTheme.colors.surface));  // outside the rounded end
}

}  // namespace
}  // namespace zarn::ui::chrome
