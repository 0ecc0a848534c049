/*
 * Tests the launcher. parse_command_line turns arguments into a screenshot request, help, version
 * or an interactive run, and run carries it out through a LaunchConfig. register_actions runs
 * before the screenshot hook and can veto the run. A screenshot request is checked against
 * screenshot_scenes, then handed to the hook, which here builds a ProbeApp, lays it out, paints it
 * and writes a PNG without a display. run exits 0 on success; 1 when the hook declines,
 * registration fails or an interactive run has no host; and 2 for a parse error or an unknown
 * scene.
 */
#include "runtime/ui/launch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/durable/durable.h"
#include "runtime/ui/chrome.h"
#include "runtime/ui/offscreen.h"

// The document library is not linked here; a stand-in shows that the state holds whatever
// the application's document is as its first field.
namespace zarn::crdt {
// Carries only an edit counter, so the application's poll and decoded actions can be observed on
// the state's document.
class Document {
 public:
  // Incremented by ProbeApp's poll and by CountEdit::apply.
  int edits = 0;
};
}  // namespace zarn::crdt

namespace zarn::ui::launch {
namespace {

namespace fs = std::filesystem;

// An application that fills its bounds with the surface colour and a panel in the middle.
class ProbeApp final : public widget::Widget {
 public:
  std::string_view type_name() const override { return "test::ProbeApp"; }
  // take_shot polls once and checks that the count reaches 1, which shows the poll reached the
  // state's document.
  void poll_background_work(state::State& state) override { state.doc().edits += 1; }
  // Stores the laid-out rect offset by the given origin, since the tree's locations are added to
  // it.
  void layout_node(Point origin, widget::layout::NodeId node,
                   const widget::layout::LayoutTree& tree) override {
    Point at = tree.location(node);
    Size size = tree.size_of(node);
    bounds_ = Rect::from_origin_size({origin.x + at.x, origin.y + at.y}, size);
  }
  Rect bounds() const override { return bounds_; }
  void draw(widget::PaintCtx& ctx) override {
    // The panel is inset by a quarter of the width on every side. At 320 by 200 that inset is 80
    // pixels, leaving 80..240 by 80..120 around the centre (160, 100).
    ctx.scene.fill(ctx.transform, bounds_, ctx.theme.colors.surface);
    chrome::shell::panel(ctx.scene, ctx.transform,
                         RoundedRect{bounds_.inset(bounds_.width() / 4), 8.0}, ctx.theme);
  }

 private:
  Rect bounds_;
};

// What an application's screenshot hook does: a fresh state, one poll, layout at the
// requested size, paint, render offscreen, publish the PNG.
ScreenshotOutcome take_shot(const ScreenshotRequest& request) {
  // Without an output path the hook declines, and run then exits with 1.
  if (!request.output) return ShotNotHandled{};
  // Falls back to 1280 by 800 when no size was requested.
  WindowSize size = request.size.value_or(WindowSize{1280, 800});
  state::State state(state::own_document(std::make_unique<crdt::Document>()));
  ProbeApp app;
  app.poll_background_work(state);
  if (state.doc().edits != 1) return ShotFailed{"the poll did not see the document"};

  widget::layout::LayoutTree tree;
  widget::layout::BoundNodeMap nodes;
  widget::LayoutCtx layout_ctx{tree, nodes, 1.0f};
  // The layout node is built first, then nodes.rebuild refreshes the node map from the finished
  // tree. After that the size is solved and layout_node places the app from origin (0, 0).
  auto root = app.build_layout(layout_ctx);
  if (!root) return ShotFailed{"no layout node"};
  nodes.rebuild(tree);
  if (auto laid = widget::layout::compute_widget_layout(tree, *root, size.width, size.height);
      !laid) {
    return ShotFailed{"layout failed: " + laid.error().debug()};
  }
  app.layout_node({0, 0}, *root, tree);

  tokens::Theme theme = shot_theme(request);
  text_render::TextRenderer text;
  // Paints with an empty presence context and permissive permissions.
  auto presence = presence::PresenceCtx::empty();
  auto permissions = permission::PermissionContext::permissive();
  scene::Scene scene;
  widget::PaintCtx paint{scene, Affine::identity(), text, theme, presence, permissions};
  app.paint(paint);

  // Each failing step returns ShotFailed with that step's error text. write_creating_parent
  // creates missing directories such as "nested".
  auto image = offscreen::OffscreenRenderer(size.width, size.height).render_resilient(scene);
  if (!image) return ShotFailed{image.error()};
  auto png = offscreen::OffscreenRenderer::encode_png(*image);
  if (!png) return ShotFailed{png.error()};
  auto written = durable::write_creating_parent(*request.output,
                                                std::as_bytes(std::span(png->data(), png->size())));
  if (!written) return ShotFailed{written.error().message};
  return ShotDone{};
}

LaunchConfig config_with(std::vector<std::string>* scenes_seen) {
  LaunchConfig config;
  config.application_id = "org.example.Probe";
  config.screenshot_scenes = {"file", "format"};
  config.factory = [] { return std::make_unique<ProbeApp>(); };
  config.screenshot = [scenes_seen](const ScreenshotRequest& r) {
    if (scenes_seen) scenes_seen->push_back(r.scene.value_or("<none>"));
    return take_shot(r);
  };
  config.register_actions = [](app::App& app) {
    return app.application_id() == "org.example.Probe";
  };
  config.window_size = [] { return WindowSize{1280, 800}; };
  config.option_enabled = [] { return true; };
  config.flags = {1, 0, 1, 1};
  return config;
}

// Copies the C strings into the vector of strings that parse_command_line and run take.
std::vector<std::string> args(std::initializer_list<const char*> list) {
  return {list.begin(), list.end()};
}

TEST(LaunchCommandLine, ParsesScreenshotRequests) {
  // --size takes WIDTHxHEIGHT, here 640 by 400; both scene and size are optional after
  // --screenshot.
  auto full =
      parse_command_line(args({"--screenshot", "file", "--output", "o.png", "--size", "640x400"}));
  ASSERT_TRUE(full);
  auto& request = std::get<ScreenshotRequest>(*full);
  EXPECT_EQ(request.scene, "file");
  EXPECT_EQ(request.output, fs::path("o.png"));
  EXPECT_EQ(request.size, (WindowSize{640, 400}));

  auto bare = parse_command_line(args({"--screenshot", "--output", "o.png"}));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(std::get<ScreenshotRequest>(*bare).scene);
  EXPECT_FALSE(std::get<ScreenshotRequest>(*bare).size);

  // An empty argument list means an interactive run.
  EXPECT_TRUE(std::holds_alternative<Interactive>(*parse_command_line({})));
  EXPECT_TRUE(std::holds_alternative<Help>(*parse_command_line(args({"--help"}))));
  EXPECT_TRUE(std::holds_alternative<Version>(*parse_command_line(args({"--version"}))));
  // Rejected: --size without --screenshot, a zero or negative side, a size without the x, a width
  // of 99999, --output without a path, and an unknown flag.
  for (auto bad :
       {args({"--size", "10x10"}), args({"--screenshot", "--size", "0x10"}),
        args({"--screenshot", "--size", "100"}), args({"--screenshot", "--size", "99999x10"}),
        args({"--screenshot", "--size", "-5x10"}), args({"--screenshot", "--output"}),
        args({"--frobnicate"})}) {
    EXPECT_FALSE(parse_command_line(bad)) << bad.back();
  }
}

class LaunchShot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name includes the process id. Removing it in both SetUp and TearDown keeps
    // leftovers from earlier runs out of the checks.
    dir_ = fs::temp_directory_path() / ("zarn-launch-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(LaunchShot, WritesAPngOfTheRequestedSizeWithoutADisplay) {
  std::vector<std::string> seen;
  fs::path out = dir_ / "nested" / "shot.png";
  // The output sits in a directory that does not exist yet, so the write must create it.
  EXPECT_EQ(run(config_with(&seen),
                args({"--screenshot", "format", "--output", out.c_str(), "--size", "320x200"})),
            0);
  // Only the requested scene reached the hook.
  EXPECT_EQ(seen, (std::vector<std::string>{"format"}));
  auto bytes = read(out);
  auto image = offscreen::decode_png(bytes);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width(), 320u);
  EXPECT_EQ(image->height(), 200u);
  tokens::Theme theme = tokens::light_theme();
  // (5, 5) shows the ProbeApp's surface fill, and the centre shows the panel ground of the shot
  // theme as opaque white.
  auto surface = image->pixel(5, 5);
  EXPECT_EQ(surface.r, 255);
  auto ground = image->pixel(160, 100);  // the panel in the middle
  EXPECT_EQ(ground, (offscreen::Rgba8{255, 255, 255, 255}));
  (void)theme;

  // An independent PNG reader agrees on the size.
  std::string command =
      "/usr/bin/python3 -c \"import struct,zlib,sys; d=open(sys.argv[1],'rb').read(); "
      "assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n'; w,h=struct.unpack('>II',d[16:24]); "
      "sys.exit(0 if (w,h)==(320,200) else 1)\" " +
      out.string();
  // The script checks the eight-byte PNG signature and reads width and height as big-endian 32-bit
  // values from bytes 16 to 24. It exits 0 only for 320 by 200, and std::system then returns 0.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(LaunchShot, DefaultSizeAndFailures) {
  fs::path out = dir_ / "default.png";
  // Without --size the shot is 1280 by 800.
  EXPECT_EQ(run(config_with(nullptr), args({"--screenshot", "--output", out.c_str()})), 0);
  auto image = offscreen::decode_png(read(out));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 1280u);
  EXPECT_EQ(image->height(), 800u);

  // No output: the hook declines and the launcher reports it.
  EXPECT_EQ(run(config_with(nullptr), args({"--screenshot", "file"})), 1);
  // A parse error exits with 2, and with no window host an interactive run exits with 1.
  EXPECT_EQ(run(config_with(nullptr), args({"--bogus"})), 2);
  EXPECT_EQ(run(config_with(nullptr), args({})), 1);  // no window host

  // With a host, an interactive run is the host's, over the registered actions.
  int opened = 0;
  // The host receives the config and the App after actions are registered, and its return value
  // becomes run's exit status.
  auto host = [&](const LaunchConfig& config, app::App& app) {
    ++opened;
    EXPECT_EQ(app.application_id(), config.application_id);
    return 7;
  };
  EXPECT_EQ(run(config_with(nullptr), args({}), host), 7);
  EXPECT_EQ(run(config_with(nullptr), args({"--version"}), host), 0);
  EXPECT_EQ(run(config_with(nullptr), args({"--help"}), host), 0);
  // --version and --help answer without opening the host, so the host opened once.
  EXPECT_EQ(opened, 1);
  LaunchConfig refusing = config_with(nullptr);
  refusing.register_actions = [](app::App&) { return false; };
  // When register_actions returns false, run fails with 1 even for a screenshot.
  EXPECT_EQ(run(refusing, args({"--screenshot", "--output", out.c_str()})), 1);
}

// A mistyped scene must not draw the default picture and report success: it fails before the
// hook runs, naming the scenes, which --help lists too. Without a scene the default is drawn
// (above), and an application that lists no scenes takes any name.
TEST_F(LaunchShot, AnUnknownSceneFailsWithTheSceneNames) {
  std::vector<std::string> seen;
  const fs::path out = dir_ / "mistyped.png";
  ::testing::internal::CaptureStderr();
  // The scene is checked before the hook runs, so "flie" exits 2, the hook records nothing and no
  // file is written.
  EXPECT_EQ(run(config_with(&seen), args({"--screenshot", "flie", "--output", out.c_str()})), 2);
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("unknown scene 'flie'; the scenes are: file, format"), std::string::npos)
      << error;
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(fs::exists(out));

  ::testing::internal::CaptureStdout();
  // --help lists the configured scenes on one line.
  EXPECT_EQ(run(config_with(nullptr), args({"--help"})), 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(help.find("--screenshot [SCENE]"), std::string::npos) << help;
  EXPECT_NE(help.find("scenes: file, format\n"), std::string::npos) << help;

  LaunchConfig unlisted = config_with(&seen);
  // With no scenes listed, any name passes and reaches the hook.
  unlisted.screenshot_scenes.clear();
  EXPECT_EQ(run(unlisted, args({"--screenshot", "flie", "--output", out.c_str()})), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"flie"}));
}

// What a decoder rebuilds: an action that counts its applications on the document.
class CountEdit final : public actions::TypedAction<crdt::Document> {
 public:
  std::string debug_text() const override { return "CountEdit"; }
  // Applying it increments edits once and never fails.
  std::expected<void, actions::ActionError> apply(crdt::Document& doc) override {
    doc.edits += 1;
    return {};
  }
  bool is_transient() const override { return false; }
};

TEST_F(LaunchShot, TheRegistryHookRegistersDecodersBeforeTheScreenshot) {
  std::vector<std::string> order;
  LaunchConfig config = config_with(nullptr);
  // Inside the hook the registry is checked through a const view. A non-empty payload of the
  // registered kind decodes and applies once, an empty payload gives a Decode error, and an
  // unregistered kind gives unknown_type. Any mismatch returns false, which fails the run.
  config.register_actions = [&order](app::App& app) {
    order.push_back("register");
    auto& registry = app.action_registry_mut();
    registry.register_decoder(
        "quillo.action",
        [](std::span<const std::uint8_t> payload) -> app::App::ActionRegistry::Decoded {
          if (payload.empty())
            return std::unexpected(actions::ActionError::decode("quillo.action", "empty"));
          return std::make_unique<CountEdit>();
        });
    // The application's decoder answers for its kind; every other kind stays unknown.
    const app::App& seen = app;
    crdt::Document doc;
    auto decoded = seen.action_registry().decode({"quillo.action", actions::bytes_of("{}")});
    if (!decoded || !(*decoded)->apply(doc) || doc.edits != 1) return false;
    auto refused = seen.action_registry().decode({"quillo.action", {}});
    auto unknown = seen.action_registry().decode({"other.action", actions::bytes_of("{}")});
    return !refused && refused.error().kind() == actions::ActionError::Kind::Decode && !unknown &&
           unknown.error() == actions::ActionError::unknown_type("other.action");
  };
  // The original hook is copied before config.screenshot is replaced, so the wrapper calls that
  // copy instead of itself.
  auto shoot = config.screenshot;
  config.screenshot = [&order, shoot](const ScreenshotRequest& r) {
    order.push_back("screenshot");
    return shoot(r);
  };
  fs::path out = dir_ / "registered.png";
  EXPECT_EQ(run(config, args({"--screenshot", "--output", out.c_str(), "--size", "64x64"})), 0);
  // register_actions ran before the screenshot hook.
  EXPECT_EQ(order, (std::vector<std::string>{"register", "screenshot"}));
}

TEST(WidgetDefaults, AnswerTheQuietDefaults) {
  // A widget that overrides none of these answers no flag, no invocation, no bindings, no handled
  // operation, no damage and no need for another frame.
  ProbeApp app;
  state::State state(state::no_document());
  EXPECT_FALSE(app.request_flag());
  EXPECT_FALSE(app.take_pending_invocation());
  EXPECT_FALSE(app.has_control_action_bindings());
  EXPECT_TRUE(app.subtree_operation_namespaces().empty());
  EXPECT_FALSE(app.activate_access_id("x", a11y::ActivationKind::Default, state));
  EXPECT_TRUE(std::holds_alternative<operation::NotHandled>(
      app.run_operation(operation::Invocation{}, state)));
  EXPECT_FALSE(app.take_operation_result({1, 2}, true));
  std::vector<Rect> damage;
  app.damage_rects(damage);
  EXPECT_TRUE(damage.empty());
  EXPECT_FALSE(app.needs_frame(clock::now()));
  EXPECT_EQ(operation::operation_kind_name(operation::OperationKind::Effect), "Effect");
}

TEST(Layout, OneRootFillsTheDefiniteSizeAndErrorsHaveADebugForm) {
  widget::layout::LayoutTree tree;
  // add_leaf can fail, so its result is checked before use.
  auto root = tree.add_leaf();
  ASSERT_TRUE(root);
  // A lone root takes the whole definite size at the origin.
  ASSERT_TRUE(widget::layout::compute_widget_layout(tree, *root, 1280, 800));
  EXPECT_EQ(tree.size_of(*root), (Size{1280, 800}));
  EXPECT_EQ(tree.location(*root), (Point{0, 0}));
  // Node 7 was never added, so layout reports UnknownNode with its number.
  auto missing = widget::layout::compute_widget_layout(tree, {7}, 10, 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().debug(), "UnknownNode(7)");
  // A NaN width is refused as an invalid size.
  auto nan = widget::layout::compute_widget_layout(tree, *root, std::nan(""), 10);
  ASSERT_FALSE(nan);
  EXPECT_EQ(nan.error().kind, widget::layout::WidgetLayoutError::Kind::InvalidSize);
}

}  // namespace
}  // namespace zarn::ui::launch
