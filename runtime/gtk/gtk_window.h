#pragma once
// The interactive run: one GTK window whose drawing area replays the widget's scene, driven by
// the frame clock. The only code that talks to GTK.

#include "runtime/ui/launch.h"

namespace zarn::ui::host {

// Opens the window and runs until it is closed or the process is asked to end (SIGTERM,
// SIGINT); answers the exit status.
int run_window(const launch::LaunchConfig& config, app::App& app);

}  // namespace zarn::ui::host
