/*
 * Tests a status bubble's timing and size. A poke shows it at full alpha for the display time, and
 * then alpha falls over kFade to zero, at 0.5 halfway through. Hovering holds a bubble that is
 * still visible, a later poke restarts the timing, and the pill size adds padding to the measured
 * text. Every call takes the current instant, so the tests fix times relative to t0.
 */
#include "runtime/ui/status_bubble.h"

#include <gtest/gtest.h>

namespace zarn::ui::status_bubble {
namespace {

using namespace std::chrono_literals;
using clock::Instant;

const clock::Duration kDisplay = 1s + 900'000'000ns;
const Instant t0 = Instant{} + 100s;

TEST(StatusBubble, HiddenUntilPokedThenHeldThenFaded) {
  StatusBubble bubble(kDisplay);
  EXPECT_FALSE(bubble.is_visible(t0));
  EXPECT_FALSE(bubble.needs_frame(t0));
  bubble.poke(t0);
  struct Probe {
    clock::Duration after;
    double alpha;
  };
  // One nanosecond before the display time ends, alpha is still exactly 1; halfway through kFade
  // it is 0.5.
  for (auto [after, alpha] : {Probe{0ns, 1.0},
                              {1s, 1.0},
                              {kDisplay - 1ns, 1.0},
                              {kDisplay + StatusBubble::kFade / 2, 0.5},
                              {kDisplay + StatusBubble::kFade, 0.0},
                              {10s, 0.0}}) {
    EXPECT_NEAR(bubble.alpha(t0 + after), alpha, 1e-6) << after.count();
    EXPECT_EQ(bubble.is_visible(t0 + after), alpha > 0.0);
    // Only the fade changes what is drawn.
    EXPECT_EQ(bubble.needs_frame(t0 + after), alpha > 0.0 && alpha < 1.0) << after.count();
  }
}

TEST(StatusBubble, APokeRestartsTheDisplayTime) {
  StatusBubble bubble(kDisplay);
  bubble.poke(t0);
  bubble.poke(t0 + 5s);
  EXPECT_DOUBLE_EQ(bubble.alpha(t0 + 5s + 1s), 1.0);
  EXPECT_DOUBLE_EQ(bubble.alpha(t0 + 5s + kDisplay + StatusBubble::kFade), 0.0);
}

TEST(StatusBubble, HoverHoldsAVisibleBubbleButDoesNotReviveAHiddenOne) {
  StatusBubble bubble(kDisplay);
  bubble.poke(t0);
  // Hovering during the display time holds alpha at 1 for as long as it lasts. Unhovering at 60s
  // starts a full fade from then, not from the poke.
  bubble.set_hovered(true, t0 + 1s);
  EXPECT_DOUBLE_EQ(bubble.alpha(t0 + 60s), 1.0);
  bubble.set_hovered(false, t0 + 60s);
  EXPECT_NEAR(bubble.alpha(t0 + 60s + StatusBubble::kFade / 2), 0.5, 1e-6);

  StatusBubble faded(kDisplay);
  faded.poke(t0);
  // At 10s the bubble has already faded, so the hover isn't recorded and alpha stays 0.
  faded.set_hovered(true, t0 + 10s);
  EXPECT_FALSE(faded.hovered());
  EXPECT_DOUBLE_EQ(faded.alpha(t0 + 10s), 0.0);
}

TEST(StatusBubble, PillIsTheTextPlusPadding) {
  text_render::TextRenderer text("DejaVu Sans");
  auto style = text.style(12.0f);
  Size text_size = text.measure("Workbook saved", style);
  Size pill = StatusBubble::pill_size(text, "Workbook saved", style);
  EXPECT_GT(pill.width, text_size.width);
  EXPECT_GT(pill.height, text_size.height);
  // The padding adds exactly 12 to the height.
  EXPECT_DOUBLE_EQ(pill.height - text_size.height, 12.0);
}

}  // namespace
}  // namespace zarn::ui::status_bubble
