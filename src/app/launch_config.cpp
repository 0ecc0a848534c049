#include "app/launch_config.h"

#include "actions/typed_dispatch.h"
#include "app/app.h"
#include "app/screenshot.h"
#include "app/screenshot_scenes.h"
#include "runtime/host/persist_open.h"

namespace quillo {

namespace launch = zarn::ui::launch;

bool register_action_namespace_hook(zarn::ui::app::App& app) {
  // Registration cannot fail here, so the hook always reports success.
  register_quillo_action_namespace(app.action_registry_mut());
  return true;
}

launch::WindowSize default_window_size() {
  return {1280, 800};
}

bool launch_option_enabled() {
  return true;
}

launch::LaunchConfig quillo_launch_config() {
  launch::LaunchConfig config;
  config.application_id = kApplicationId;
  config.program_name = kProgramName;
  config.version = kVersion;
  // The scene names are copied into the config's own container, so the config does not point into
  // kSceneNames.
  config.screenshot_scenes.assign(kSceneNames.begin(), kSceneNames.end());
  config.factory = quillo_app_factory;
  config.screenshot = render_screenshot_scene;
  config.register_actions = register_action_namespace_hook;
  config.window_size = default_window_size;
  // Room for the tallest toolbar menu below the toolbar, and the tab menu above the tabs.
  config.min_window_size = {480, 360};
  config.display_name = "Quillo";
  config.option_enabled = launch_option_enabled;
  config.open_document = zarn::ui::persist::open;
  config.flags = {1, 0, 1, 1};
  return config;
}

}  // namespace quillo
