#include "app/screenshot.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/launch_config.h"
#include "app/screenshot_scenes.h"
#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "grid/grid_editor.h"
#include "model/cell_value.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/launch.h"
#include "runtime/ui/offscreen.h"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;
using zarn::ui::launch::ScreenshotRequest;
using zarn::ui::launch::ShotDone;
using zarn::ui::launch::ShotFailed;
using zarn::ui::launch::ShotNotHandled;
using zarn::ui::launch::WindowSize;

std::string active_sheet_name(const QuilloApp& app) {
  return app.projection().sheet_names().at(app.projection().active_sheet());
}

std::string display(const QuilloApp& app, std::uint32_t col, std::uint32_t row) {
  const CellValue* value = app.projection().active_cells()->value({col, row});
  return value ? value_to_text(*value) : std::string();
}

TEST(ScreenshotScenes, TheLaunchListAndTheHookKnowTheSameNames) {
  const auto config = quillo_launch_config();
  ASSERT_EQ(config.screenshot_scenes.size(), kSceneNames.size());
  for (std::size_t i = 0; i < kSceneNames.size(); ++i) {
    EXPECT_EQ(config.screenshot_scenes[i], kSceneNames[i]);
    EXPECT_NE(choose_scene(kSceneNames[i]), scene_none) << kSceneNames[i];
  }
  EXPECT_EQ(choose_scene("charts"), choose_scene("comments"));
  for (auto other :
       {std::optional<std::string_view>(), std::optional<std::string_view>("File"),
        std::optional<std::string_view>("file "), std::optional<std::string_view>("")}) {
    EXPECT_EQ(choose_scene(other), scene_none);
  }
  EXPECT_EQ(default_window_size(), (WindowSize{1280, 800}));
  EXPECT_EQ(config.flags, (std::array<std::uint8_t, 4>{1, 0, 1, 1}));
}

// The program's own command line: a mistyped scene fails, listing the twenty names in order,
// and --help lists them too.
TEST(ScreenshotScenes, TheCommandLineRefusesAnUnknownSceneAndHelpNamesThemAll) {
  std::string names;
  for (const auto name : kSceneNames) names += fmt::format("{}{}", names.empty() ? "" : ", ", name);
  const fs::path out =
      fs::temp_directory_path() / fmt::format("quillo-unknown-scene-{}.png", ::getpid());
  const std::vector<std::string> mistyped = {"--screenshot", "flie", "--output", out.string()};
  ::testing::internal::CaptureStderr();
  EXPECT_NE(zarn::ui::launch::run(quillo_launch_config(), mistyped), 0);
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find(fmt::format("unknown scene 'flie'; the scenes are: {}\n", names)),
            std::string::npos)
      << error;
  EXPECT_FALSE(fs::exists(out));

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(zarn::ui::launch::run(quillo_launch_config(), std::vector<std::string>{"--help"}), 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(help.find(fmt::format("scenes: {}\n", names)), std::string::npos) << help;
}

// What each scene must have done to the sample workbook.
struct SceneCase {
  const char* scene;
  std::function<void(SceneShot&)> check;
};

const SceneCase kSceneCases[] = {
    {"",
     [](SceneShot& s) {
       EXPECT_EQ(active_sheet_name(s.app()), "Budget");
       EXPECT_EQ(s.app().grid().selection().active(), (CellCoord{4, 1}));
       EXPECT_EQ(s.app().popups().open_menu(), ToolbarMenu::None);
       EXPECT_EQ(s.app().grid().editor(), nullptr);
       EXPECT_FALSE(s.app().palette().is_open());
     }},
    {"file", [](SceneShot& s) { EXPECT_EQ(s.app().popups().open_menu(), ToolbarMenu::File); }},
    {"format", [](SceneShot& s) { EXPECT_EQ(s.app().popups().open_menu(), ToolbarMenu::Format); }},
    {"more", [](SceneShot& s) { EXPECT_EQ(s.app().popups().open_menu(), ToolbarMenu::More); }},
    {"docsettings", [](SceneShot& s) { EXPECT_TRUE(s.app().popups().settings_open()); }},
    {"editing",
     [](SceneShot& s) {
       ASSERT_NE(s.app().grid().editor(), nullptr);
       EXPECT_EQ(s.app().grid().editor()->text(), "=SUM(B2:D2)");
     }},
    {"pointmode",
     [](SceneShot& s) {
       ASSERT_NE(s.app().grid().editor(), nullptr);
       EXPECT_EQ(s.app().grid().editor()->text(), "=B2+C2");
       EXPECT_EQ(s.app().grid().selection().active(), (CellCoord{2, 9}));
     }},
    {"summary",
     [](SceneShot& s) {
       EXPECT_EQ(s.app().grid().selection().current_range(), (grid::CellRange{1, 1, 1, 5}));
       EXPECT_TRUE(s.app().status_line().pinned());
     }},
    {"multiselect",
     [](SceneShot& s) {
       const auto ranges = s.app().grid().selection().grid_selection_ranges();
       EXPECT_EQ(ranges, (std::vector<grid::CellRange>{{1, 1, 1, 5}, {4, 1, 4, 6}}));
       EXPECT_TRUE(s.app().status_line().pinned());
     }},
    {"tabmenu", [](SceneShot& s) { EXPECT_EQ(s.app().popups().tab_menu(), 0u); }},
    {"fbarselect",
     [](SceneShot& s) {
       EXPECT_EQ(editor_selection_span(s.app().grid()),
                 (std::pair<std::size_t, std::size_t>{5, 10}));
     }},
    {"commandpalette", [](SceneShot& s) { EXPECT_TRUE(s.app().palette().is_open()); }},
    {"fillseries",
     [](SceneShot& s) {
       const char* counts[] = {"1", "2", "3", "4", "5", "6"};
       const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
       for (std::uint32_t i = 0; i < 6; ++i) {
         EXPECT_EQ(display(s.app(), 1, 15 + i), counts[i]);
         EXPECT_EQ(display(s.app(), 2, 15 + i), days[i]);
         EXPECT_EQ(display(s.app(), 3, 15 + i), "Task " + std::to_string(i + 1));
       }
       EXPECT_EQ(s.app().grid().selection().current_range(), (grid::CellRange{1, 15, 1, 20}));
     }},
    {"scrollbars",
     [](SceneShot& s) {
       // Scrolled as far as the sample's extent allows, up to (540, 260).
       const auto& g = s.app().grid().geometry();
       EXPECT_GT(g.scroll_x() + g.scroll_y(), 0.0);
       EXPECT_LE(g.scroll_x(), 540.0);
       EXPECT_LE(g.scroll_y(), 260.0);
     }},
    {"pasteformula",
     [](SceneShot& s) {
       EXPECT_EQ(doc_read_cell_input(s.state().doc(), s.app().projection().active_sheet(), 5, 1),
                 "=SUM(C2:E2)");
       EXPECT_EQ(s.app().grid().selection().active(), (CellCoord{5, 1}));
     }},
    {"loading", [](SceneShot& s) { EXPECT_TRUE(s.app().loading()); }},
    {"error",
     [](SceneShot& s) {
       EXPECT_EQ(s.app().status_line().message(),
                 "Excel import failed: the workbook is password protected");
       EXPECT_TRUE(s.app().status_line().pinned());
     }},
    {"conflict",
     [](SceneShot& s) {
       EXPECT_EQ(s.app().status_line().message(),
                 "Budget was updated by a collaborator; showing the latest value");
     }},
    {"reducedmotion",
     [](SceneShot& s) {
       EXPECT_TRUE(s.app().reduced_motion());
       EXPECT_EQ(s.app().status_line().message(), "Changes saved");
       EXPECT_TRUE(s.app().status_line().pinned());
     }},
    {"charts",
     [](SceneShot& s) {
       EXPECT_FALSE(doc_read_charts(s.state().doc(), s.app().projection().active_sheet()).empty());
       EXPECT_EQ(s.app().status_line().message(), "2 charts and 1 resolved comment thread added");
       EXPECT_TRUE(s.app().status_line().pinned());
       EXPECT_TRUE(s.app().status_line().bubble().poked());
     }},
};

TEST(ScreenshotScenes, EachSceneSetsUpItsState) {
  for (const SceneCase& c : kSceneCases) {
    SCOPED_TRACE(c.scene);
    SceneShot shot(*c.scene ? std::optional<std::string_view>(c.scene) : std::nullopt);
    c.check(shot);
    // No scene saves or loads: the sample is never written anywhere.
    EXPECT_FALSE(
        static_cast<zarn::ui::widget::Widget&>(shot.app()).background_work_pending(shot.state()));
  }
}

class ScreenshotFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quillo-shots-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::vector<std::uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(ScreenshotFiles, EverySceneWritesAPngOfTheRequestedSize) {
  std::vector<std::string> names(kSceneNames.begin(), kSceneNames.end());
  names.push_back("no-such-scene");
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const fs::path out = dir_ / "deep" / (name + ".png");
    ::testing::internal::CaptureStdout();
    const auto outcome =
        render_screenshot_scene({.output = out, .scene = name, .size = WindowSize{480, 300}});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "quillo: wrote shot to " + out.string() + "\n");
    ASSERT_TRUE(std::holds_alternative<ShotDone>(outcome));
    const auto image = zarn::ui::offscreen::decode_png(read(out));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width(), 480u);
    EXPECT_EQ(image->height(), 300u);
  }
}

TEST_F(ScreenshotFiles, TheSameSceneUnderAFixedClockGivesTheSameBytes) {
  zarn::ui::clock::ManualClock clock(zarn::ui::clock::Instant{} + std::chrono::hours(5));
  zarn::ui::clock::ScopedClock fixed(clock);
  for (const char* name : {"summary", "pointmode"}) {
    const fs::path a = dir_ / (std::string(name) + "-a.png");
    const fs::path b = dir_ / (std::string(name) + "-b.png");
    ::testing::internal::CaptureStdout();
    render_screenshot_scene({.output = a, .scene = name, .size = WindowSize{320, 200}});
    render_screenshot_scene({.output = b, .scene = name, .size = WindowSize{320, 200}});
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(read(a).empty());
    EXPECT_EQ(read(a), read(b)) << name;
  }
}

TEST_F(ScreenshotFiles, RefusalsAndFailuresAreValues) {
  EXPECT_TRUE(std::holds_alternative<ShotNotHandled>(render_screenshot_scene({.scene = "file"})));

  for (WindowSize bad :
       {WindowSize{0, 800}, WindowSize{1280, 0}, WindowSize{16385, 10}, WindowSize{10, 16385}}) {
    const fs::path out = dir_ / "refused.png";
    const auto outcome = render_screenshot_scene({.output = out, .size = bad});
    const auto* failed = std::get_if<ShotFailed>(&outcome);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->message.starts_with("Quillo screenshot failed: ")) << failed->message;
    EXPECT_FALSE(fs::exists(out));
  }

  // A regular file where the output's folder should be: nothing can be published there.
  fs::create_directories(dir_);
  std::ofstream(dir_ / "not-a-folder") << "x";
  const auto outcome = render_screenshot_scene(
      {.output = dir_ / "not-a-folder" / "shot.png", .size = WindowSize{64, 64}});
  const auto* failed = std::get_if<ShotFailed>(&outcome);
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(failed->message.starts_with("atomically publish png: ")) << failed->message;
}

}  // namespace
}  // namespace quillo::testing
