#pragma once
// The launcher: owns the command line and decides between an interactive run and
// screenshots. Screenshots need no display:
//   PROGRAM --screenshot [SCENE] --output FILE [--size WIDTHxHEIGHT]
// calls the application's screenshot hook once with that request. The interactive run is the
// window host's (runtime/host), which supplies run_or_exit.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "runtime/actions/registry.h"
#include "runtime/ui/state.h"
#include "runtime/ui/tokens.h"
#include "runtime/ui/widget.h"

namespace zarn::ui::app {

// The running application as hooks see it.
class App {
 public:
  // Decoders of the action kinds the application applies to its document.
  using ActionRegistry = actions::ActionRegistry<crdt::Document>;

  explicit App(std::string application_id) : application_id_(std::move(application_id)) {}
  const std::string& application_id() const { return application_id_; }

  ActionRegistry& action_registry_mut() { return action_registry_; }
  const ActionRegistry& action_registry() const { return action_registry_; }

 private:
  std::string application_id_;
  ActionRegistry action_registry_;
};

}  // namespace zarn::ui::app

namespace zarn::ui::launch {

struct WindowSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

struct ScreenshotRequest {
  std::optional<std::filesystem::path> output;
  std::optional<std::string> scene;
  std::optional<WindowSize> size;
};

struct ShotNotHandled {};
struct ShotDone {};
struct ShotFailed {
  std::string message;
};
using ScreenshotOutcome = std::variant<ShotNotHandled, ShotDone, ShotFailed>;

struct LaunchConfig {
  std::string application_id;  // reverse-domain name
  std::string program_name;    // what the user types; messages start with it
  std::string version;         // answered by --version
  // Entries reserved for the host; the launcher reads none of them yet.
  std::array<std::vector<std::string>, 4> lists{};
  std::vector<std::string> screenshot_scenes;
  std::array<std::optional<std::string>, 2> optional_entries{};
  std::function<std::unique_ptr<widget::Widget>()> factory;
  std::function<ScreenshotOutcome(const ScreenshotRequest&)> screenshot;
  // Registers the application's action kinds through App::action_registry_mut; called before
  // anything is decoded.
  std::function<bool(app::App&)> register_actions;
  std::function<WindowSize()> window_size;
  // The window is never made smaller than this; zero leaves it to the toolkit.
  WindowSize min_window_size;
  // The name people know the program by: the window's title and the application's name on
  // the accessibility bus. Empty uses the program name.
  std::string display_name;
  std::function<bool()> option_enabled;
  // Opens the document of an interactive run.
  std::function<std::expected<state::DocumentPtr, std::string>()> open_document;
  std::array<std::uint8_t, 4> flags{};
};

// The theme screenshots are drawn with: fixed, so pictures do not follow the desktop.
tokens::Theme shot_theme(const ScreenshotRequest& request);

// The parsed command line.
struct Interactive {};
struct Help {};
struct Version {};
using Command = std::variant<Interactive, Help, Version, ScreenshotRequest>;
std::expected<Command, std::string> parse_command_line(std::span<const std::string> args);

// Opens the window and runs until it closes; answers the exit status.
using WindowRunner = std::function<int(const LaunchConfig&, app::App&)>;

// Runs the launcher over explicit arguments (without the program name); answers the exit
// status instead of ending the process. Without a window runner an interactive run fails.
int run(const LaunchConfig& config, std::span<const std::string> args,
        const WindowRunner& window = {});

// The process's own arguments, without the program name.
std::vector<std::string> own_arguments();

// Runs with the window host over the process's command line and ends the process with the
// status. Defined by the window host library.
[[noreturn]] void run_or_exit(const LaunchConfig& config);

}  // namespace zarn::ui::launch
