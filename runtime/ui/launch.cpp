/*
 * Parses the process arguments into help, version, screenshot or interactive mode and runs that
 * mode for the application a LaunchConfig describes. run rejects bad options and unknown scene
 * names before anything else is done. It then registers the application's actions on a new
 * app::App and calls either the config's screenshot hook or the window runner. own_arguments
 * recovers the arguments main would see. Bad usage exits with 2 and failures with 1, with messages
 * on stderr.
 */
#include "runtime/ui/launch.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "runtime/ui/offscreen.h"

namespace zarn::ui::launch {
namespace {

// {0} is filled positionally with the program name by the fmt::runtime call in run.
constexpr std::string_view kUsage =
    "usage: {0}                 open the window\n"
    "       {0} --screenshot [SCENE] --output FILE [--size WIDTHxHEIGHT]\n"
    "                          draw one scene to a PNG file, without a display\n"
    "       {0} --help | --version\n";

const std::string& program_name(const LaunchConfig& config) {
  // Falls back to the application id when no program name is configured.
  return config.program_name.empty() ? config.application_id : config.program_name;
}

std::optional<std::uint32_t> parse_dimension(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text, trailing characters such as "12px" and values too large for uint32;
  // from_chars also refuses a leading sign.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::expected<WindowSize, std::string> parse_size(std::string_view text) {
  // Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" fails because "600x2"
  // has trailing text.
  auto x = text.find('x');
  if (x == std::string_view::npos) {
    return std::unexpected(fmt::format("size '{}' is not WIDTHxHEIGHT", text));
  }
  auto w = parse_dimension(text.substr(0, x));
  auto h = parse_dimension(text.substr(x + 1));
  if (!w || !h) return std::unexpected(fmt::format("size '{}' is not WIDTHxHEIGHT", text));
  // Sizes that parse must still pass the offscreen renderer's limit check, whose message is passed
  // on unchanged.
  if (auto ok = offscreen::check_image_size(*w, *h); !ok) return std::unexpected(ok.error());
  return WindowSize{*w, *h};
}

// "a, b and c" of the application's scene names, for help and for a name it does not know.
std::string scene_list(const LaunchConfig& config) {
  return fmt::format("{}", fmt::join(config.screenshot_scenes, ", "));
}

// A scene name the application does not list would otherwise draw its default picture and
// report success; an application that lists no scenes takes any name.
bool known_scene(const LaunchConfig& config, const ScreenshotRequest& request) {
  if (!request.scene || config.screenshot_scenes.empty()) return true;
  return std::ranges::find(config.screenshot_scenes, *request.scene) !=
         config.screenshot_scenes.end();
}

// The arguments after the program name as the C library hands them to initialisers, which are
// the ones main would get. /proc/self/cmdline differs when the dynamic loader was started with
// the program as its argument (as debuggers and tracing tools do): it begins with the loader.
std::optional<std::vector<std::string>>& started_arguments() {
  // Stays empty until the constructor below stores something; as a function-local static it is
  // initialised on first use, so that constructor does not depend on the initialisation order of
  // other globals.
  static std::optional<std::vector<std::string>> args;
  return args;
}

[[gnu::constructor]] void remember_started_arguments(int argc, char** argv, char** /*envp*/) {
  // With no usable argc or argv nothing is stored, and own_arguments falls back to /proc.
  if (argc < 1 || argv == nullptr) return;
  started_arguments().emplace(argv + 1, argv + argc);
}

// At most this much of /proc/self/cmdline is read.
constexpr std::size_t kMaxCommandLineBytes = 1 << 20;

}  // namespace

std::vector<std::string> own_arguments() {
  // Arguments captured at load time win; /proc/self/cmdline is read only when none were stored.
  if (const auto& started = started_arguments()) return *started;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all;
  char buffer[4096];
  // Reads 4096-byte chunks while less than kMaxCommandLineBytes is held; gcount also keeps the
  // short final read.
  while (in && all.size() < kMaxCommandLineBytes) {
    in.read(buffer, sizeof buffer);
    all.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  std::vector<std::string> args;
  std::size_t start = 0;
  // Arguments are NUL-terminated: "app", NUL, "--help", NUL yields "app" and "--help"; a last
  // piece without a NUL is kept too.
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());  // the program name
  return args;
}

tokens::Theme shot_theme(const ScreenshotRequest& /*request*/) {
  // Every screenshot uses the light theme, whatever the request holds.
  return tokens::light_theme();
}

std::expected<Command, std::string> parse_command_line(std::span<const std::string> args) {
  bool screenshot = false;
  ScreenshotRequest request;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the following argument as the option's value by advancing the loop index, without
    // checking its form, so "--output --size" names a file "--size".
    auto value = [&](std::string_view name) -> std::expected<std::string, std::string> {
      if (i + 1 >= args.size()) return std::unexpected(fmt::format("{} needs a value", name));
      return args[++i];
    };
    // Help and version win over anything after them, but not over an earlier bad option.
    if (arg == "--help" || arg == "-h") return Help{};
    if (arg == "--version") return Version{};
    if (arg == "--screenshot") {
      screenshot = true;
      // The scene name is optional: "--screenshot --output a.png" keeps the default scene because
      // "--output" starts with "--".
      if (i + 1 < args.size() && !args[i + 1].starts_with("--")) request.scene = args[++i];
    } else if (arg == "--output") {
      auto v = value(arg);
      if (!v) return std::unexpected(v.error());
      if (v->empty()) return std::unexpected(std::string("--output needs a file name"));
      request.output = std::filesystem::path(*v);
    } else if (arg == "--size") {
      auto v = value(arg);
      if (!v) return std::unexpected(v.error());
      auto size = parse_size(*v);
      if (!size) return std::unexpected(size.error());
      request.size = *size;
    } else {
      return std::unexpected(fmt::format("unknown option '{}'", arg));
    }
  }
  // Without --screenshot, --output or --size is a usage error rather than being silently ignored.
  if (!screenshot) {
    if (request.output || request.size) {
      return std::unexpected(std::string("--output and --size need --screenshot"));
    }
    return Interactive{};
  }
  return request;
}

int run(const LaunchConfig& config, std::span<const std::string> args, const WindowRunner& window) {
  const std::string& name = program_name(config);
  auto command = parse_command_line(args);
  if (!command) {
    // One line, so scripts can show it as it is.
    fmt::print(stderr, "{}: {} (see {} --help)\n", name, command.error(), name);
    // Exit code 2 marks bad usage here and for unknown scenes; failures while running return 1.
    return 2;
  }
  if (std::holds_alternative<Help>(*command)) {
    fmt::print(fmt::runtime(kUsage), name);
    if (!config.screenshot_scenes.empty()) fmt::print("scenes: {}\n", scene_list(config));
    return 0;
  }
  if (std::holds_alternative<Version>(*command)) {
    // An empty configured version prints as 0.
    fmt::print("{} {}\n", name, config.version.empty() ? "0" : config.version);
    return 0;
  }
  // Unknown scenes are rejected before the App is created or any actions are registered.
  if (auto* request = std::get_if<ScreenshotRequest>(&*command);
      request && !known_scene(config, *request)) {
    fmt::print(stderr, "{}: unknown scene '{}'; the scenes are: {}\n", name, *request->scene,
               scene_list(config));
    return 2;
  }
  app::App app(config.application_id);
  // A missing register_actions hook is allowed; only a hook that returns false stops the launch.
  if (config.register_actions && !config.register_actions(app)) {
    fmt::print(stderr, "{}: registering the application's actions failed\n", name);
    return 1;
  }
  if (auto* request = std::get_if<ScreenshotRequest>(&*command)) {
    if (!config.screenshot) {
      fmt::print(stderr, "{}: this application takes no screenshots\n", name);
      return 1;
    }
    ScreenshotOutcome outcome = config.screenshot(*request);
    if (std::holds_alternative<ShotDone>(outcome)) return 0;
    if (auto* failed = std::get_if<ShotFailed>(&outcome)) {
      fmt::print(stderr, "{}: {}\n", name, failed->message);
      return 1;
    }
    // Any outcome that is neither ShotDone nor ShotFailed means no image was written.
    fmt::print(stderr, "{}: the screenshot was not taken (is --output missing?)\n", name);
    return 1;
  }
  // Only interactive mode reaches here, so a missing window runner matters only when no screenshot
  // was asked for.
  if (!window) {
    fmt::print(stderr, "{}: no window host is available; use --screenshot\n", name);
    return 1;
  }
  return window(config, app);
}

}  // namespace zarn::ui::launch
