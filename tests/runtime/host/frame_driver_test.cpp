// The window's frame loop, driven headless: what is polled, painted and run on each frame.
#include "runtime/host/frame_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "runtime/actions/resource.h"
#include "runtime/crdt/document.h"

namespace zarn::ui::host {
namespace {

// Records which hooks the driver calls. Each step sets the public fields to control what the
// widget reports (redraw, working, damage, animating_until, pending, finished) and reads back what
// the driver did (polls, draws, last_scale, activated, begun_type).
class ProbeWidget final : public widget::Widget {
 public:
  void poll_background_work(state::State&) override { ++polls; }
  void layout_node(Point origin, widget::layout::NodeId node,
                   const widget::layout::LayoutTree& tree) override {
    // Keeps the laid-out rectangle so draw fills the area the layout gave it, which puts commands
    // in the driver's scene.
    bounds_ = Rect::from_origin_size(origin, tree.size_of(node));
  }
  void draw(widget::PaintCtx& ctx) override {
    ++draws;
    ctx.scene.fill(ctx.transform, bounds_, ctx.theme.colors.surface);
  }
  void handle_event(const event::Event& ev, event::Modifiers, state::State&, double scale,
                    bool& handled) override {
    last_scale = scale;
    // Only key events count as handled, but any event that reaches the widget raises redraw, so it
    // asks for a repaint either way.
    handled = ev.is_key();
    redraw = true;
  }
  bool activate_access_id(std::string_view id, a11y::ActivationKind kind, state::State&) override {
    activated = std::string(id) + "/" + std::to_string(static_cast<int>(kind));
    // Succeeds only for "probe.known". activated records the id and the integer value of the kind,
    // for example "probe.known/1" for Press as the test expects.
    return id == "probe.known";
  }
  bool needs_redraw() const override { return redraw; }
  bool background_work_pending(const state::State&) const override { return working; }
  void damage_rects(std::vector<Rect>& out) const override {
    out.insert(out.end(), damage.begin(), damage.end());
  }
  // The comparison is strict, so the default animating_until equal to t{} means no frame is needed
  // when frames run at t.
  bool needs_frame(clock::Instant now) const override { return animating_until > now; }
  void clear_redraw_flags() override { redraw = false; }

  std::optional<widget::command_palette::Invocation> take_pending_invocation() override {
    // exchange hands the invocation out and empties the slot, so the driver sees it on a single
    // frame only.
    return std::exchange(pending, std::nullopt);
  }
  operation::BeginOutcome begin_operation(const operation::Invocation& invocation,
                                          operation::OperationId id, state::State&) override {
    begun_type = invocation.type;
    begun_id = id;
    // Always reports Pending, so the driver has to keep asking take_operation_result on later
    // frames.
    return operation::Pending{};
  }
  std::optional<operation::OperationOutcome> take_operation_result(operation::OperationId id,
                                                                   bool) override {
    // Stays nullopt until the test sets finished, then reports success under the id the driver
    // gave.
    if (!finished) return std::nullopt;
    return operation::Succeeded{id};
  }

  int polls = 0;
  int draws = 0;
  bool redraw = false;
  bool working = false;
  std::vector<Rect> damage;  // what the widget names as changed by a frame it asks for
  double last_scale = 0.0;
  std::string activated;
  clock::Instant animating_until{};
  std::optional<widget::command_palette::Invocation> pending;
  std::string begun_type;
  operation::OperationId begun_id;
  bool finished = false;

 private:
  Rect bounds_;
};

// Members are built in declaration order, so state, app and widget exist before the driver that is
// given them.
struct DriverFixture {
  state::State state{state::own_document(std::make_unique<crdt::Document>())};
  app::App app{"org.example.Probe"};
  ProbeWidget widget;
  FrameDriver driver{widget, state, app, tokens::light_theme()};
};

TEST(FrameDriver, PaintsOnlyWhenAskedOrResized) {
  DriverFixture f;
  const clock::Instant t{};
  const Size size{640, 400};
  struct Step {
    const char* what;
    std::function<void(DriverFixture&)> before;
    Size size;
    bool painted;
  };
  // Six steps are expected to paint: the first frame, the widget's request, the resize, the
  // animation, the event and the activation. The two steps that follow a painted frame with
  // nothing new do not paint, which also shows that painting clears the widget's redraw flag.
  const Step steps[] = {
      {"first frame", [](DriverFixture&) {}, size, true},
      {"nothing changed", [](DriverFixture&) {}, size, false},
      {"widget asks", [](DriverFixture& d) { d.widget.redraw = true; }, size, true},
      {"flags were cleared", [](DriverFixture&) {}, size, false},
      {"resized", [](DriverFixture&) {}, Size{800, 600}, true},
      {"animating",
       [&](DriverFixture& d) { d.widget.animating_until = t + std::chrono::seconds(1); },
       Size{800, 600}, true},
      {"an event",
       [](DriverFixture& d) {
         // Stops the previous step's animation so that this paint can only come from the event.
         d.widget.animating_until = {};
         EXPECT_TRUE(d.driver.handle_event(event::Event::key(event::NamedKey::Enter), {}));
       },
       Size{800, 600}, true},
      {"an assistive tool activates a node",
       [](DriverFixture& d) {
         // The activation alone must cause the next frame to paint, with no redraw flag set by the
         // widget.
         EXPECT_TRUE(d.driver.activate_access("probe.known", a11y::ActivationKind::Press));
         EXPECT_EQ(d.widget.activated, "probe.known/1");
       },
       Size{800, 600}, true},
  };
  int polls = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before(f);
    // frame returns whether it painted; the poll runs whether it painted or not.
    EXPECT_EQ(f.driver.frame(step.size, t), step.painted);
    EXPECT_EQ(f.widget.polls, ++polls);  // the poll runs on every frame
  }
  EXPECT_EQ(f.driver.frames_painted(), 6u);
  EXPECT_EQ(f.widget.last_scale, 1.0);  // HiDPI is Cairo's business
  EXPECT_FALSE(f.driver.scene().commands().empty());
}

TEST(FrameDriver, RunsPaletteOperationsAndTakesTheirOutcome) {
  DriverFixture f;
  widget::command_palette::CommandEntry entry;
  entry.id = "go-to-cell";
  entry.action =
      actions::ActionSpec("go-to-cell", "Go to cell", actions::OperationKind::View,
                          actions::constant_handler({"probe.operation", actions::bytes_of("B2")}));
  f.widget.pending = widget::command_palette::Invocation{entry, std::nullopt};
  const clock::Instant t{};
  // This frame takes the pending invocation and begins it; begun_type comes from the first field
  // given to constant_handler.
  f.driver.frame({100, 100}, t);
  EXPECT_EQ(f.widget.begun_type, "probe.operation");
  EXPECT_FALSE(f.driver.frame({100, 100}, t));  // still running, nothing to paint
  f.widget.finished = true;
  EXPECT_TRUE(f.driver.frame({100, 100}, t));  // the outcome repaints
}

// A frame that only an animation asked for changes what the widget names: the patch over the
// last whole frame grows by it, within the window. Anything else starts a whole frame again.
TEST(FrameDriver, PartialFramesPatchTheLastWholeFrame) {
  DriverFixture f;
  const clock::Instant t{};
  const Size size{400, 300};
  // Sets an animation that runs past t, so needs_frame is true, and sets what the widget names as
  // damaged for that frame.
  const auto animate = [&](std::vector<Rect> damage) {
    f.widget.animating_until = t + std::chrono::seconds(1);
    f.widget.damage = std::move(damage);
  };
  struct Step {
    const char* what;
    std::function<void()> before;
    std::optional<Rect> patch;
    std::uint64_t whole;
  };
  // Rects read as (x0, y0, x1, y1). Trace: {10,10,50,30} joined with {40,20,90,40} gives
  // {10,10,90,40}; adding {380,280,420,320} gives {10,10,420,320}, which is clipped to the 400x300
  // window as {10,10,400,300}. A redraw request, an animation with no rects, or an event each
  // paint whole, so the count rises to 2, 3 and 4.
  const Step steps[] = {
      {"first frame", [] {}, std::nullopt, 1},
      {"an animation",
       [&] {
         animate({{10, 10, 50, 30}});
       },
       Rect{10, 10, 50, 30}, 1},
      {"it moves",
       [&] {
         animate({{10, 10, 50, 30}, {40, 20, 90, 40}});
       },
       Rect{10, 10, 90, 40}, 1},
      {"it leaves the window",
       [&] {
         animate({{380, 280, 420, 320}});
       },
       Rect{10, 10, 400, 300}, 1},
      {"the widget asks for a redraw", [&] { f.widget.redraw = true; }, std::nullopt, 2},
      {"an animation names nothing", [&] { animate({}); }, std::nullopt, 3},
      {"an event",
       [&] {
         animate({{0, 0, 5, 5}});
         f.driver.handle_event(event::Event::key(event::NamedKey::Enter), {});
       },
       std::nullopt, 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before();
    // Every step paints; the steps differ only in whether the frame is a patch or a whole frame.
    EXPECT_TRUE(f.driver.frame(size, t));
    EXPECT_EQ(f.driver.patch(), step.patch);
    EXPECT_EQ(f.driver.whole_frames_painted(), step.whole);
  }
}

// Each case gets a fresh fixture and one finished frame, so only the condition that case sets can
// keep the driver from being idle.
TEST(FrameDriver, IsIdleOnlyWithNothingToPaintAnimateRunOrWaitFor) {
  const clock::Instant t{};
  const Size size{200, 100};
  struct Case {
    const char* what;
    std::function<void(DriverFixture&)> set;
    bool idle;
  };
  const Case cases[] = {
      {"after a frame with nothing new", [](DriverFixture&) {}, true},
      {"a redraw asked for", [](DriverFixture& d) { d.widget.redraw = true; }, false},
      {"an animation running",
       [&](DriverFixture& d) { d.widget.animating_until = t + std::chrono::seconds(1); }, false},
      {"background work pending", [](DriverFixture& d) { d.widget.working = true; }, false},
      {"an event not painted yet",
       [](DriverFixture& d) {
         d.driver.handle_event(event::Event::key(event::NamedKey::Enter), {});
       },
       false},
      {"an operation running",
       [&](DriverFixture& d) {
         widget::command_palette::CommandEntry entry;
         entry.id = "go-to-cell";
         entry.action = actions::ActionSpec(
             "go-to-cell", "Go to cell", actions::OperationKind::View,
             actions::constant_handler({"probe.operation", actions::bytes_of("B2")}));
         d.widget.pending = widget::command_palette::Invocation{entry, std::nullopt};
         // Runs a frame so the invocation is begun. finished stays false, so the operation stays
         // Pending and the driver has something to wait for.
         d.driver.frame(size, t);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverFixture f;
    f.driver.frame(size, t);
    // Lowers the widget's redraw flag so the baseline case starts with nothing asked for.
    f.widget.clear_redraw_flags();
    c.set(f);
    EXPECT_EQ(f.driver.idle(t), c.idle);
  }
}

}  // namespace
}  // namespace zarn::ui::host
