/*
 * Checks the label widths, the fit scale and the grid text metrics that the layout code works
 * from. A label with no cached width is estimated as 0.6 × 12 per character, times the metrics'
 * scale, and a cached width replaces that estimate for its exact label. Grid text metrics are read
 * straight from a theme's text sizes, spacing and scale.
 */
#include "grid/ui_metrics.h"

#include <gtest/gtest.h>

#include "grid/text_metrics.h"

namespace quillo {
namespace {

TEST(UiMetrics, EstimatesUncachedLabelsFromTheirCharacterCount) {
  UiMetrics metrics = default_ui_metrics();
  // 0.6 x 12 per character at scale 1; "é" counts once although it is two bytes.
  EXPECT_DOUBLE_EQ(estimate_text_width(metrics, "abcde"), 36.0);
  // The two bytes C3 A9 make one character, so the width is one 0.6 × 12 = 7.2, not two.
  EXPECT_DOUBLE_EQ(estimate_text_width(metrics, "\xC3\xA9"), 7.2);
  EXPECT_DOUBLE_EQ(padded_text_width(metrics, "abcde"), 60.0);
  // A cached entry applies to this exact label only. Later labels such as "ab" are still
  // estimated.
  metrics.label_widths["abcde"] = 31.5;
  EXPECT_DOUBLE_EQ(estimate_text_width(metrics, "abcde"), 31.5);
  metrics.scale = 2.0;
  // "ab" has no cached width, so 2 characters × 7.2 × scale 2.0 = 28.8.
  EXPECT_DOUBLE_EQ(estimate_text_width(metrics, "ab"), 28.8);
}

TEST(UiMetrics, FitScaleNeverShrinks) {
  UiMetrics metrics = default_ui_metrics();
  EXPECT_DOUBLE_EQ(fit_scale(metrics), 1.0);
  // A taller label line than the default raises the scale to 2.0. A shorter one still gives 1.0.
  metrics.label_line_height = 30.0;
  EXPECT_DOUBLE_EQ(fit_scale(metrics), 2.0);
  metrics.label_line_height = 10.0;
  EXPECT_DOUBLE_EQ(fit_scale(metrics), 1.0);
}

TEST(UiMetrics, GridTextMetricsComeFromTheThemeSizesAndSpacing) {
  const zarn::ui::text_render::TextRenderer renderer;
  zarn::ui::tokens::Theme theme = zarn::ui::tokens::light_theme();
  const GridTextMetrics metrics = measure_grid_text_metrics(renderer, theme);
  EXPECT_EQ(metrics.cell_font_size, theme.text.body);
  EXPECT_EQ(metrics.header_font_size, theme.text.label);
  // Line heights are 1.25 times their font size for both cells and headers.
  EXPECT_DOUBLE_EQ(metrics.cell_line_height, theme.text.body * 1.25);
  EXPECT_DOUBLE_EQ(metrics.header_line_height, theme.text.label * 1.25);
  EXPECT_GT(metrics.row_label_width, 0.0);
  EXPECT_DOUBLE_EQ(metrics.cell_padding, theme.space.s);
  EXPECT_DOUBLE_EQ(metrics.header_padding, theme.space.m);
  EXPECT_DOUBLE_EQ(metrics.scale, theme.scale);
}

}  // namespace
}  // namespace quillo
