/*
 * Tests that drive QuilloApp through its zarn::ui::widget::Widget reference, the only view the
 * toolkit has of it. They cover the starting state, the active sheet title, damage rectangles,
 * frame requests under reduced motion, the palette's control-action bindings, layout scale and
 * bounds, and which dispatched heads are recorded. Most tests build a bare QuilloApp. AppFixture
 * supplies sheets, a document and typing where a test needs them. QuilloAppTestSeam reaches the
 * projection and status line to stage state that the widget calls alone cannot set.
 */
#include <gtest/gtest.h>

#include <utility>

#include "app_fixture.h"
#include "app_test_seam.h"
#include "runtime/ui/layout.h"

namespace quillo::testing {
namespace {

using zarn::ui::Rect;
using zarn::ui::clock::Instant;

// A new app asks for a first redraw, has an unpoked bubble with a 1900 ms display time, a closed
// palette, no derived sheet, one operation namespace and no recorded first heads.
TEST(WidgetOperations, NewObjectStartsReadyAndIdle) {
  QuilloApp app;
  zarn::ui::widget::Widget& widget = app;
  EXPECT_EQ(widget.type_name(), "quillo::app::QuilloApp");
  EXPECT_EQ(widget.widget_name(), "QuilloApp");
  EXPECT_EQ(app.status(), "Ready");
  EXPECT_TRUE(widget.needs_redraw());
  EXPECT_FALSE(app.status_line().bubble().poked());
  EXPECT_EQ(app.status_line().bubble().display_time(), std::chrono::milliseconds(1900));
  EXPECT_FALSE(app.palette.is_open());
  EXPECT_FALSE(app.projection().derived_sheet().has_value());
  EXPECT_EQ(widget.handled_operation_namespaces(), std::vector<std::string>{"quillo.operation"});
  EXPECT_EQ(widget.subtree_operation_namespaces(), std::set<std::string>{"quillo.operation"});
  EXPECT_FALSE(app.dispatch_state().first_heads.has_value());
}

TEST(WidgetOperations, ActiveSheetTitleChecksTheIndex) {
  AppFixture f({"Budget", "Sales"});
  // With two sheets, index 1 names the second one.
  QuilloAppTestSeam::projection(f.app).set_active_sheet(1);
  EXPECT_EQ(f.widget().active_sheet_title(), "Sales");
  // Index 2 is one past the last sheet, so the title is empty rather than an error.
  QuilloAppTestSeam::projection(f.app).set_active_sheet(2);
  EXPECT_EQ(f.widget().active_sheet_title(), std::nullopt);
}

TEST(WidgetOperations, DamageIsTheBoundsOnlyWhenSomethingIsDirty) {
  QuilloApp app;
  zarn::ui::widget::Widget& widget = app;
  // A new app starts dirty, so the flags are cleared first to make the empty-damage case
  // observable.
  widget.clear_redraw_flags();
  std::vector<Rect> damage;
  widget.damage_rects(damage);
  EXPECT_TRUE(damage.empty());
  EXPECT_FALSE(widget.needs_redraw());

  // A dirty child grid alone is enough to make the damage the whole widget bounds.
  app.grid.request_redraw();
  widget.damage_rects(damage);
  EXPECT_EQ(damage, std::vector<Rect>{widget.bounds()});
  app.request_redraw();
  // The vector is cleared so the size counts only this call. With both the grid and the app dirty
  // there is still a single rectangle.
  damage.clear();
  widget.damage_rects(damage);
  EXPECT_EQ(damage.size(), 1u);
}

TEST(WidgetOperations, ReducedMotionStopsFramesWhileTheBubbleFades) {
  QuilloApp app;
  zarn::ui::widget::Widget& widget = app;
  // An instant five seconds after the clock's zero, used for every check below.
  const Instant t0{std::chrono::seconds(5)};
  EXPECT_FALSE(widget.needs_frame(t0));
  // Pinning the status line at t0 starts the bubble, which asks for frames.
  QuilloAppTestSeam::status_line(app).pin(t0);
  EXPECT_TRUE(widget.needs_frame(t0));
  // Reduced motion withdraws the frame request even though the bubble is still pinned.
  widget.set_reduced_motion(true);
  EXPECT_FALSE(widget.needs_frame(t0));
}

TEST(WidgetOperations, RequestFlagIsNeverRaisedAndClosedPaletteBindsNothing) {
  QuilloApp app;
  zarn::ui::widget::Widget& widget = app;
  // The palette has an item but is closed, so the widget reports no bindings.
  app.palette.push({"x", "X", "", "quillo.workbook", std::nullopt, false, std::nullopt});
  EXPECT_FALSE(widget.request_flag());
  EXPECT_TRUE(widget.control_action_bindings().empty());
  EXPECT_FALSE(widget.has_control_action_bindings());
  app.palette.open();
  // Once the palette is open, the widget passes on exactly as many bindings as the palette has.
  EXPECT_EQ(widget.control_action_bindings().size(), app.palette.control_action_bindings().size());
  widget.clear_request_flag();
  EXPECT_FALSE(widget.request_flag());
}

TEST(WidgetOperations, LayoutStoresScaleAndBounds) {
  QuilloApp app;
  zarn::ui::widget::Widget& widget = app;
  zarn::ui::widget::layout::LayoutTree tree;
  zarn::ui::widget::layout::BoundNodeMap nodes;
  // A scale of 2.0, which build_layout must store and pass on to the grid's zoom.
  zarn::ui::widget::LayoutCtx ctx{tree, nodes, 2.0f};
  const auto node = widget.build_layout(ctx);
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(nodes.widget_at(*node), &app);
  EXPECT_EQ(QuilloAppTestSeam::scale(app), 2.0);
  EXPECT_EQ(app.grid.geometry().zoom(), 2.0);
  ASSERT_TRUE(zarn::ui::widget::layout::compute_widget_layout(tree, *node, 800, 600).has_value());
  // Laid out at origin (10, 20) with the computed 800 by 600 size, the bounds run to 10 + 800 =
  // 810 and 20 + 600 = 620.
  widget.layout_node({10, 20}, *node, tree);
  EXPECT_EQ(widget.bounds(), (Rect{10, 20, 810, 620}));
}

TEST(WidgetOperations, FirstDispatchedHeadsAreTakenOnce) {
  AppFixture f;
  auto& first_heads = f.app.dispatch_state().first_heads;
  // Cleared so that only the two typed edits below can set it.
  first_heads.reset();
  const auto before = f.doc.heads();
  f.type({{0, 0, "1"}});
  f.type({{0, 1, "2"}});
  // Two edits were dispatched, yet the value equals the heads from before the first one, so the
  // second did not overwrite it. std::exchange also empties it for the next check.
  EXPECT_EQ(std::exchange(first_heads, std::nullopt), before);
  EXPECT_FALSE(first_heads.has_value());
}

}  // namespace
}  // namespace quillo::testing
