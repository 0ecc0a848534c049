/*
 * Draws small scenes through the offscreen renderer and checks single pixels against theme
 * colours. The tests cover fills and their edges, transforms, stroke width, dashes and joins,
 * clipped layers with opacity, rounded rectangles, unbalanced layers, size limits and appending
 * one scene into another. rgba turns a theme Color into the renderer's 8-bit pixel form, and near
 * compares channels within a tolerance. render builds a fresh renderer per call and turns a failed
 * render into a test failure.
 */
#include <gtest/gtest.h>

#include "runtime/ui/offscreen.h"
#include "runtime/ui/scene.h"
#include "test_theme.h"

namespace zarn::ui {
namespace {

using offscreen::OffscreenRenderer;
using offscreen::Rgba8;
using scene::Scene;
using scene::Stroke;

Rgba8 rgba(const Color& c) {
  // Each channel in [0, 1] is scaled to 255 and rounded by adding 0.5 before truncation, so 0.5
  // becomes 128.
  auto to8 = [](double v) { return static_cast<std::uint8_t>(v * 255.0 + 0.5); };
  return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
}

offscreen::Image render(const Scene& scene, std::uint32_t w = 64, std::uint32_t h = 64) {
  auto image = OffscreenRenderer(w, h).render(scene);
  // On failure the error text is attached to the failed expectation, and a default Image is
  // returned.
  EXPECT_TRUE(image) << image.error();
  return image ? *image : offscreen::Image{};
}

// Channel-wise closeness, for pixels that went through premultiplication and back.
::testing::AssertionResult near(Rgba8 got, Rgba8 want, int tolerance = 2) {
  auto diff = [](int a, int b) { return std::abs(a - b); };
  // All four channels must be within the tolerance. The default of 2 absorbs rounding from
  // premultiplication.
  if (diff(got.r, want.r) <= tolerance && diff(got.g, want.g) <= tolerance &&
      diff(got.b, want.b) <= tolerance && diff(got.a, want.a) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a)
         << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b) << ","
         << int(want.a) << ")";
}

const tokens::Theme kTheme = testing::probe_theme();

TEST(SceneRender, FillsRespectHalfOpenEdgesAndTransforms) {
  Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 64, 64}, kTheme.colors.surface);
  // The pixel checks show the Rect runs from (10,10) to (20,20) and is half-open: pixel 19 is
  // inside and pixel 20 is outside.
  scene.fill(Affine::identity(), Rect{10, 10, 20, 20}, kTheme.colors.accent);
  // The same rectangle moved by a transform.
  scene.fill(Affine::translate(30, 0), Rect{10, 10, 20, 20}, kTheme.colors.error);
  auto image = render(scene);
  EXPECT_TRUE(near(image.pixel(10, 10), rgba(kTheme.colors.accent)));
  EXPECT_TRUE(near(image.pixel(19, 19), rgba(kTheme.colors.accent)));
  EXPECT_TRUE(near(image.pixel(20, 19), rgba(kTheme.colors.surface)));
  EXPECT_TRUE(near(image.pixel(40, 15), rgba(kTheme.colors.error)));
  EXPECT_TRUE(near(image.pixel(25, 15), rgba(kTheme.colors.surface)));
}

TEST(SceneRender, OnePixelStrokeOnHalfPixelLineCoversExactlyOneColumn) {
  Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 64, 64}, kTheme.colors.surface);
  // A width-1 line centred on x = 20.5 spans 20..21, covering only column 20. Butt caps add
  // nothing at the ends.
  scene.stroke(Stroke::solid(1.0).with_caps(scene::Cap::Butt), Affine::identity(),
               Line{{20.5, 0}, {20.5, 64}}, kTheme.colors.grid_line);
  auto image = render(scene);
  EXPECT_TRUE(near(image.pixel(20, 30), rgba(kTheme.colors.grid_line)));
  EXPECT_TRUE(near(image.pixel(19, 30), rgba(kTheme.colors.surface)));
  EXPECT_TRUE(near(image.pixel(21, 30), rgba(kTheme.colors.surface)));
}

TEST(SceneRender, DashedStrokeLeavesGaps) {
  Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 64, 64}, kTheme.colors.surface);
  // The pattern is 4 on and 3 off, repeating every 7. Pixels 1 and 8 fall in dashes 0..4 and
  // 7..11, and pixel 5 falls in the gap 4..7.
  Stroke dashed = Stroke::solid(1.0).with_caps(scene::Cap::Butt).with_dashes({4.0, 3.0});
  scene.stroke(dashed, Affine::identity(), Line{{0, 10.5}, {64, 10.5}}, kTheme.colors.accent);
  auto image = render(scene);
  EXPECT_TRUE(near(image.pixel(1, 10), rgba(kTheme.colors.accent)));   // first dash 0..4
  EXPECT_TRUE(near(image.pixel(5, 10), rgba(kTheme.colors.surface)));  // gap 4..7
  EXPECT_TRUE(near(image.pixel(8, 10), rgba(kTheme.colors.accent)));   // second dash 7..11
}

TEST(SceneRender, WideStrokeWithMiterJoinFillsTheCorner) {
  Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 64, 64}, kTheme.colors.surface);
  Stroke miter = Stroke::solid(8.0);
  miter.join = scene::Join::Miter;
  Stroke round = Stroke::solid(8.0);
  // Width 8 reaches 4 beyond the edge, so the miter corner fills out to (6,6). The pixel centre
  // (6.5,6.5) lies about 4.95 from the corner, beyond a round join's radius of 4.
  scene.stroke(miter, Affine::identity(), Rect{10, 10, 30, 30}, kTheme.colors.accent);
  scene.stroke(round, Affine::identity(), Rect{40, 10, 60, 30}, kTheme.colors.error);
  auto image = render(scene);
  // The outer corner pixel is covered by a miter join but not by a round one.
  EXPECT_TRUE(near(image.pixel(6, 6), rgba(kTheme.colors.accent)));
  // The wider tolerance of 40 allows for antialiasing near the round join's edge.
  EXPECT_TRUE(near(image.pixel(36, 6), rgba(kTheme.colors.surface), 40));
}

TEST(SceneRender, ClipLayerClipsAndCompositesWithItsAlpha) {
  Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 64, 64}, Color::white());
  // The layer clips to x < 32 at opacity 0.5. Black composited at half over white gives 128 grey
  // on the left, and the right stays white.
  scene.push_layer(scene::Blend::Normal, 0.5, Affine::identity(), Rect{0, 0, 32, 64});
  scene.fill(Affine::identity(), Rect{0, 0, 64, 64}, Color::black());
  scene.pop_layer();
  auto image = render(scene);
  EXPECT_TRUE(near(image.pixel(10, 10), Rgba8{128, 128, 128, 255}));
  EXPECT_TRUE(near(image.pixel(40, 10), Rgba8{255, 255, 255, 255}));
}

TEST(SceneRender, RoundedCornersLeaveTheCornerPixelUnpainted) {
  Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 64, 64}, kTheme.colors.surface);
  // The corner arc has radius 12 and centre (20,20). Pixel (8,8) is about 16 from that centre, so
  // it stays surface, while the mid-edge pixels are inside.
  scene.fill(Affine::identity(), RoundedRect{{8, 8, 56, 56}, 12.0}, kTheme.colors.panel);
  auto image = render(scene);
  EXPECT_TRUE(near(image.pixel(8, 8), rgba(kTheme.colors.surface)));
  EXPECT_TRUE(near(image.pixel(30, 8), rgba(kTheme.colors.panel)));
  EXPECT_TRUE(near(image.pixel(8, 30), rgba(kTheme.colors.panel)));
  EXPECT_TRUE(near(image.pixel(32, 32), rgba(kTheme.colors.panel)));
}

TEST(SceneRender, StrictRenderRefusesUnbalancedLayersResilientDrawsAnyway) {
  Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 8, 8}, kTheme.colors.accent);
  // A pop with nothing pushed, then a push that is never popped.
  scene.pop_layer();
  scene.push_layer(scene::Blend::Normal, 1.0, Affine::identity(), Rect{0, 0, 4, 8});
  scene.fill(Affine::identity(), Rect{0, 0, 8, 8}, kTheme.colors.error);
  OffscreenRenderer renderer(8, 8);
  // A strict render refuses the unbalanced scene. The resilient render still draws the clipped
  // error fill over x < 4 and leaves the accent at x = 6.
  EXPECT_FALSE(renderer.render(scene));
  auto image = renderer.render_resilient(scene);
  ASSERT_TRUE(image);
  EXPECT_TRUE(near(image->pixel(1, 1), rgba(kTheme.colors.error)));
  EXPECT_TRUE(near(image->pixel(6, 1), rgba(kTheme.colors.accent)));
}

TEST(SceneRender, ImpossibleSizesAreRefusedBeforeAllocating) {
  Scene scene;
  // Zero sides and a 16385 width are refused. 16384×16384 is refused too, so sides within that
  // limit can still fail as a whole.
  for (auto [w, h] : {std::pair{0u, 10u}, {10u, 0u}, {16385u, 1u}, {16384u, 16384u}}) {
    EXPECT_FALSE(OffscreenRenderer(w, h).render_resilient(scene)) << w << "x" << h;
  }
}

TEST(SceneRender, AppendComposesTransforms) {
  Scene inner;
  inner.fill(Affine::identity(), Rect{0, 0, 4, 4}, kTheme.colors.accent);
  Scene outer;
  // The translate moves the inner rectangle to (10..14, 20..24), which covers (11,21). Nothing
  // else is drawn, so (1,1) has alpha 0.
  outer.append(inner, Affine::translate(10, 20));
  auto image = render(outer, 32, 32);
  EXPECT_TRUE(near(image.pixel(11, 21), rgba(kTheme.colors.accent)));
  EXPECT_EQ(image.pixel(1, 1).a, 0);
}

}  // namespace
}  // namespace zarn::ui
