#pragma once
// Screenshots: a fresh application object over a fresh document, the sample workbook, one
// named scene, one frame laid out and painted offscreen, written as a PNG.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "runtime/ui/launch.h"
#include "runtime/ui/offscreen.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/state.h"

namespace quillo {

// One screenshot's own application object and toolkit state, nothing shared with another.
class SceneShot {
 public:
  // Polls once (which builds the sample workbook) and puts the object into the scene.
  explicit SceneShot(std::optional<std::string_view> scene);

  QuilloApp& app() { return app_; }
  zarn::ui::state::State& state() { return state_; }

  // Lays the object out at the size and paints one frame; "Quillo screenshot failed: {}" with
  // the layout error when the layout fails (a side outside 1..16384 included).
  std::expected<zarn::ui::scene::Scene, std::string> paint(zarn::ui::launch::WindowSize size);
  // The painted frame as pixels.
  std::expected<zarn::ui::offscreen::Image, std::string> render(zarn::ui::launch::WindowSize size);

 private:
  zarn::ui::state::State state_;
  QuilloApp app_;
};

// The screenshot hook: not handled without an output path; otherwise the PNG is published
// atomically and "quillo: wrote shot to {path}" printed on stdout.
zarn::ui::launch::ScreenshotOutcome render_screenshot_scene(
    const zarn::ui::launch::ScreenshotRequest& request);

}  // namespace quillo
