#include <gtest/gtest.h>

#include "app_fixture.h"
#include "app_test_seam.h"
#include "runtime/ui/layout.h"

namespace quillo::testing {
namespace {

using zarn::ui::Rect;
using zarn::ui::clock::Instant;

TEST(WidgetOperations, NewObjectStartsReadyAndIdle) {
  QuilloApp app;
  EXPECT_EQ(app.type_name(), "quillo::app::QuilloApp");
  EXPECT_EQ(app.widget_name(), "QuilloApp");
  EXPECT_EQ(app.status(), "Ready");
  EXPECT_TRUE(app.needs_redraw());
  EXPECT_FALSE(app.status_line().bubble().poked());
  EXPECT_EQ(app.status_line().bubble().display_time(), std::chrono::milliseconds(1900));
  EXPECT_FALSE(app.palette.is_open());
  EXPECT_FALSE(app.projection().derived_sheet().has_value());
  EXPECT_EQ(app.handled_operation_namespaces(), std::vector<std::string>{"quillo.operation"});
  EXPECT_EQ(app.subtree_operation_namespaces(), std::set<std::string>{"quillo.operation"});
  EXPECT_FALSE(app.take_pending_request().has_value());
}

TEST(WidgetOperations, ActiveSheetTitleChecksTheIndex) {
  AppFixture f({"Budget", "Sales"});
  QuilloAppTestSeam::projection(f.app).set_active_sheet(1);
  EXPECT_EQ(f.app.active_sheet_title(), "Sales");
  QuilloAppTestSeam::projection(f.app).set_active_sheet(2);
  EXPECT_EQ(f.app.active_sheet_title(), std::nullopt);
}

TEST(WidgetOperations, DamageIsTheBoundsOnlyWhenSomethingIsDirty) {
  QuilloApp app;
  app.clear_redraw_flags();
  std::vector<Rect> damage;
  app.damage_rects(damage);
  EXPECT_TRUE(damage.empty());
  EXPECT_FALSE(app.needs_redraw());

  app.grid.request_redraw();
  app.damage_rects(damage);
  EXPECT_EQ(damage, std::vector<Rect>{app.bounds()});
  app.request_redraw();
  damage.clear();
  app.damage_rects(damage);
  EXPECT_EQ(damage.size(), 1u);
}

TEST(WidgetOperations, ReducedMotionStopsFramesWhileTheBubbleFades) {
  QuilloApp app;
  const Instant t0{std::chrono::seconds(5)};
  EXPECT_FALSE(app.needs_frame(t0));
  QuilloAppTestSeam::status_line(app).pin(t0);
  EXPECT_TRUE(app.needs_frame(t0));
  app.set_reduced_motion(true);
  EXPECT_FALSE(app.needs_frame(t0));
}

TEST(WidgetOperations, RequestFlagIsNeverRaisedAndClosedPaletteBindsNothing) {
  QuilloApp app;
  app.palette.push({"x", "X", "", "quillo.workbook", std::nullopt, false, std::nullopt});
  EXPECT_FALSE(app.request_flag());
  EXPECT_TRUE(app.control_action_bindings().empty());
  EXPECT_FALSE(app.has_control_action_bindings());
  app.palette.open();
  EXPECT_EQ(app.control_action_bindings().size(), app.palette.control_action_bindings().size());
  app.clear_request_flag();
  EXPECT_FALSE(app.request_flag());
}

TEST(WidgetOperations, LayoutStoresScaleAndBounds) {
  QuilloApp app;
  zarn::ui::widget::layout::LayoutTree tree;
  zarn::ui::widget::layout::BoundNodeMap nodes;
  zarn::ui::widget::LayoutCtx ctx{tree, nodes, 2.0f};
  const auto node = app.build_layout(ctx);
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(nodes.widget_at(*node), &app);
  EXPECT_EQ(app.scale(), 2.0);
  EXPECT_EQ(app.grid.geometry().zoom(), 2.0);
  ASSERT_TRUE(zarn::ui::widget::layout::compute_widget_layout(tree, *node, 800, 600).has_value());
  app.layout_node({10, 20}, *node, tree);
  EXPECT_EQ(app.bounds(), (Rect{10, 20, 810, 620}));
}

TEST(WidgetOperations, FirstDispatchedHeadsAreTakenOnce) {
  AppFixture f;
  (void)f.app.take_pending_request();
  const auto before = f.doc.heads();
  f.type({{0, 0, "1"}});
  f.type({{0, 1, "2"}});
  EXPECT_EQ(f.app.take_pending_request(), before);
  EXPECT_FALSE(f.app.take_pending_request().has_value());
}

}  // namespace
}  // namespace quillo::testing
