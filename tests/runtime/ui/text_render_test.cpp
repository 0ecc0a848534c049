/*
 * Checks the text renderer pinned to a single font. It covers line heights that follow the style
 * size and the text scale, widths that repeat exactly and grow with size, weight and content,
 * elision that keeps the widest fitting prefix plus an ellipsis, and drawing that stays inside the
 * measured line box. Every test builds its renderer through pinned(), so every measured number
 * rests on that one font rather than on whatever the machine would pick.
 */
#include "runtime/ui/text_render.h"

#include <gtest/gtest.h>

#include "runtime/ui/offscreen.h"
#include "runtime/text/utf8.h"
#include "test_theme.h"

namespace zarn::ui::text_render {
namespace {

// Pinned to DejaVu Sans (fonts-dejavu-core) so widths do not depend on the desktop's fonts.
TextRenderer pinned() {
  return TextRenderer("DejaVu Sans");
}

// The line height is 1.25 times the size, so 10 px gives 12.5, 12 px gives 15.0 and 16 px gives
// 20.0; each style also reports back the size it was asked for.
TEST(TextRenderer, StylesUseLineHeightOneQuarterAboveTheSize) {
  TextRenderer text = pinned();
  for (auto [size, height] :
       {std::pair{10.0f, 12.5}, {12.0f, 15.0}, {14.0f, 17.5}, {16.0f, 20.0}}) {
    TextStyle style = text.style(size);
    EXPECT_FLOAT_EQ(style.size, size);
    EXPECT_DOUBLE_EQ(text.measure("Ag", style).height, height);
  }
  // The scale multiplies the size each new style reports, so 12 px at scale 1.5 becomes 18 px with
  // a line of 18 × 1.25 = 22.5 px.
  text.set_text_scale(1.5);
  EXPECT_FLOAT_EQ(text.style(12.0f).size, 18.0f);
  EXPECT_DOUBLE_EQ(text.measure("Ag", text.style(12.0f)).height, 22.5);
  // Zero, a negative value and NaN are not kept, and neither is the earlier 1.5: each one resets
  // the scale to 1.0.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    text.set_text_scale(bad);
    EXPECT_DOUBLE_EQ(text.text_scale(), 1.0);
  }
}

TEST(TextRenderer, WidthsAreStableAndFollowSizeWeightAndContent) {
  TextRenderer text = pinned();
  TextStyle body = text.style(14.0f);
  double one = text.measure("9999", body).width;
  // DejaVu Sans digits are 0.636 em wide: four at 14 px.
  EXPECT_NEAR(one, 4 * 0.636 * 14.0, 0.5);
  // Measuring the same text twice must give exactly the same width, not just a close one.
  EXPECT_DOUBLE_EQ(text.measure("9999", body).width, one);
  // Doubling the size from 14 px to 28 px doubles the width to within half a pixel.
  EXPECT_NEAR(text.measure("9999", text.style(28.0f)).width, 2 * one, 0.5);
  EXPECT_GT(text.measure("Sheet", body.with_weight(Weight::Bold)).width,
            text.measure("Sheet", body).width);
  EXPECT_GT(text.measure("Wide text", body).width, text.measure("Wide", body).width);
  EXPECT_DOUBLE_EQ(text.measure("", body).width, 0.0);
  // Multi-byte text measures as text, not as bytes.
  EXPECT_NEAR(text.measure("\u00e9", body).width, text.measure("e", body).width, 0.5);
}

TEST(TextRenderer, ElidesToTheWidestFittingPrefix) {
  TextRenderer text = pinned();
  TextStyle label = text.style(12.0f);
  std::string long_name = "Quarterly budget summary";
  double full = text.measure(long_name, label).width;
  EXPECT_EQ(text.elide_to_width(long_name, label, full), long_name);
  for (double width : {full * 0.75, full / 2, 20.0}) {
    std::string cut = text.elide_to_width(long_name, label, width);
    ASSERT_FALSE(cut.empty()) << width;
    EXPECT_TRUE(cut.ends_with("\u2026"));
    EXPECT_LE(text.measure(cut, label).width, width);
    // One more character would not fit.
    std::string prefix = cut.substr(0, cut.size() - 3);
    std::string longer = long_name.substr(0, prefix.size() + 1) + "\u2026";
    EXPECT_GT(text.measure(longer, label).width, width);
  }
  // At one pixel not even a lone ellipsis fits, so the result is empty rather than wider than
  // asked.
  EXPECT_EQ(text.elide_to_width(long_name, label, 1.0), "");
  // Cuts fall between characters, never inside one.
  std::string accents = "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";
  // Each é takes two bytes; half the full width forces a cut, and sanitize returning the text
  // unchanged shows the cut fell on a character boundary.
  std::string cut = text.elide_to_width(accents, label, text.measure(accents, label).width / 2);
  EXPECT_EQ(utf8::sanitize(cut), cut);
  EXPECT_TRUE(cut.ends_with("\u2026"));
}

TEST(TextRenderer, DrawsInsideItsLineBoxInTheRequestedColour) {
  TextRenderer text = pinned();
  tokens::Theme theme = testing::probe_theme();
  scene::Scene scene;
  scene.fill(Affine::identity(), Rect{0, 0, 120, 40}, theme.colors.surface);
  TextStyle style = text.style(20.0f);
  text.draw(scene, "HHHH", style, theme.colors.accent, Affine::translate(10, 5));
  auto image = offscreen::OffscreenRenderer(120, 40).render(scene);
  ASSERT_TRUE(image);
  double width = text.measure("HHHH", style).width;
  int inked = 0;
  int outside = 0;
  for (std::uint32_t y = 0; y < 40; ++y) {
    for (std::uint32_t x = 0; x < 120; ++x) {
      auto p = image->pixel(x, y);
      bool ink = p.b > 200 && p.r < 60;  // the accent, fully covered
      // The box runs from the translated origin (10, 5) across the measured width plus one pixel,
      // and down one line height.
      bool in_box = x >= 10 && x < 10 + width + 1 && y >= 5 && y < 5 + style.line_pixels();
      if (ink) (in_box ? inked : outside) += 1;
    }
  }
  // More than 40 ink pixels shows the glyphs were drawn; none outside the box shows that draw and
  // measure agree on the same box.
  EXPECT_GT(inked, 40);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace zarn::ui::text_render
