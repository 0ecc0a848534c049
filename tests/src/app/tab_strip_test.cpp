// The tab strip with more sheets than fit: the wheel over it and its back and forward buttons
// scroll it, "+" stays in reach, and a sheet made active is brought into view.

#include <gtest/gtest.h>

#include <string>

#include "doc/doc_sheets.h"
#include "window_harness.h"

namespace quillo {
namespace {

using testing::WindowHarness;
namespace ui = zarn::ui;

struct ManySheets {
  WindowHarness h;
  ManySheets() {
    for (int i = 2; i <= 40; ++i) h.dispatch(new_add_sheet_action("Sheet" + std::to_string(i)));
    h.app.refresh_after_change(h.doc());
    h.frame();
  }
  std::size_t first() const { return h.app.chrome().first_tab_shown(); }
  bool wheel(float dy) {
    ui::event::Event ev = ui::event::Event::wheel_lines(0.0f, dy);
    auto& w = std::get<ui::event::Wheel>(ev.payload);
    w.x = 600.0;
    w.y = h.rects().tab_band.center().y;
    return h.send(ev);
  }
};

TEST(TabStrip, WheelAndButtonsScrollAndPlusAddsASheetInView) {
  ManySheets m;
  auto& h = m.h;
  ASSERT_FALSE(h.rects().tabs_back.is_empty());
  EXPECT_EQ(m.first(), 0u);
  const double scroll_y = h.app.grid().geometry().scroll_y();
  // A turn down moves the strip on by one tab; up brings it back. The grid stays.
  EXPECT_TRUE(m.wheel(-1.0f));
  EXPECT_EQ(m.first(), 1u);
  EXPECT_TRUE(m.wheel(1.0f));
  EXPECT_EQ(m.first(), 0u);
  EXPECT_EQ(h.app.grid().geometry().scroll_y(), scroll_y);
  h.click(WindowHarness::centre(h.rects().tabs_forward));
  h.click(WindowHarness::centre(h.rects().tabs_forward));
  EXPECT_EQ(m.first(), 2u);
  h.click(WindowHarness::centre(h.rects().tabs_back));
  EXPECT_EQ(m.first(), 1u);
  // "+" adds a sheet, which is active and shown.
  h.click(WindowHarness::centre(h.rects().plus));
  ASSERT_EQ(doc_sheet_count(h.doc()), 41u);
  EXPECT_EQ(h.app.projection().active_sheet(), 40u);
  ASSERT_FALSE(h.hits().sheet_tabs.empty());
  EXPECT_EQ(h.hits().sheet_tabs.back().sheet, 40u);
  // The first tab, scrolled back to, can be pressed.
  for (int i = 0; i < 50; ++i) m.wheel(1.0f);
  ASSERT_EQ(h.hits().sheet_tabs.front().sheet, 0u);
  h.click(WindowHarness::centre(h.hits().sheet_tabs.front().rect));
  EXPECT_EQ(h.app.projection().active_sheet(), 0u);
}

}  // namespace
}  // namespace quillo
