#pragma once
// What the program hands the runtime's launcher: its identity, scenes, factory and hooks.

#include <cstdint>

#include "runtime/ui/launch.h"

namespace quillo {

inline constexpr const char* kApplicationId = "org.quillo.Quillo";
inline constexpr const char* kProgramName = "quillo";
inline constexpr const char* kVersion = "0.1.0";

zarn::ui::launch::LaunchConfig quillo_launch_config();

// Makes "quillo.action" decodable before any action is decoded.
bool register_action_namespace_hook(zarn::ui::app::App& app);
zarn::ui::launch::WindowSize default_window_size();
bool launch_option_enabled();

}  // namespace quillo
