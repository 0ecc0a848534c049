// What the window scripts need from the X server besides xdotool's input:
//
//   x_window close WINDOW            asks the window to close, as a window manager's close
//                                    button does (WM_DELETE_WINDOW); xdotool can only destroy it
//   x_window settled WINDOW SECONDS [FROM]
//                                    waits until the window shows a painted frame that stays
//                                    the same for half a second, at most SECONDS; with FROM (a
//                                    picture that `save` wrote), that frame must differ from it,
//                                    so an answer to input sent after the picture is waited for
//   x_window save WINDOW FILE        writes what the window shows as a PPM picture
//   x_window same WINDOW FILE SECONDS
//                                    waits until the window shows exactly the picture that
//                                    `save` wrote, at most SECONDS
//   x_window timed WINDOW FROM SECONDS COMMAND...
//                                    runs COMMAND (say, xdotool sending a key), then prints the
//                                    milliseconds from its end until the window first shows
//                                    something other than FROM, at most SECONDS
//
// WINDOW is the decimal id that `xdotool search` prints. Exit status 0 on success, 1 on a
// timeout or an X failure, 2 for misuse.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::optional<Window> window_id(const char* text) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(text, &end, 0);
  if (end == text || *end != '\0' || id == 0) return std::nullopt;
  return static_cast<Window>(id);
}

int close_window(Display* display, Window window) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  if (XSendEvent(display, window, False, NoEventMask, &ev) == 0) return 1;
  XSync(display, False);
  return 0;
}

// The window's pixels, or nothing while it cannot be read (not mapped yet, or gone).
std::optional<std::vector<std::uint32_t>> capture(Display* display, Window window, int& width,
                                                  int& height) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable || attributes.width <= 0 || attributes.height <= 0) {
    return std::nullopt;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(attributes.width) * attributes.height);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    }
  }
  XDestroyImage(image);
  width = attributes.width;
  height = attributes.height;
  return pixels;
}

// The picture as `save` writes it: a PPM header, then red, green and blue of every pixel.
std::string ppm(const std::vector<std::uint32_t>& pixels, int width, int height) {
  std::string out = fmt::format("P6\n{} {}\n255\n", width, height);
  out.reserve(out.size() + 3 * pixels.size());
  for (std::uint32_t p : pixels) {
    out.push_back(static_cast<char>(p >> 16));
    out.push_back(static_cast<char>(p >> 8));
    out.push_back(static_cast<char>(p));
  }
  return out;
}

bool painted(const std::vector<std::uint32_t>& pixels) {
  return std::any_of(pixels.begin(), pixels.end(),
                     [&](std::uint32_t p) { return p != pixels.front(); });
}

std::optional<std::string> read_file(const char* path) {
  FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
  std::fclose(in);
  return bytes;
}

int wait_settled(Display* display, Window window, double seconds, const char* from) {
  // Errors while the window is being mapped are expected; the next poll tries again.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  std::optional<std::string> before;
  if (from != nullptr && !(before = read_file(from))) {
    fmt::print(stderr, "x_window: cannot read {}\n", from);
    return 1;
  }
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  const auto quiet = std::chrono::milliseconds(500);
  std::optional<std::vector<std::uint32_t>> last;
  auto since = Clock::now();
  bool moved = !before;
  while (Clock::now() < deadline) {
    int width = 0, height = 0;
    auto now_pixels = capture(display, window, width, height);
    const auto now = Clock::now();
    if (now_pixels && !moved) moved = ppm(*now_pixels, width, height) != *before;
    if (!now_pixels || !painted(*now_pixels) || !moved || now_pixels != last) {
      last = std::move(now_pixels);
      since = now;
    } else if (now - since >= quiet) {
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  fmt::print(stderr, "x_window: the window did not settle within {} s\n", seconds);
  return 1;
}

int wait_same(Display* display, Window window, const char* path, double seconds) {
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const auto want = read_file(path);
  if (!want) {
    fmt::print(stderr, "x_window: cannot read {}\n", path);
    return 1;
  }
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  std::size_t differing = 0;
  while (Clock::now() < deadline) {
    int width = 0, height = 0;
    if (const auto pixels = capture(display, window, width, height)) {
      const std::string now = ppm(*pixels, width, height);
      if (now == *want) return 0;
      differing = 0;
      for (std::size_t i = 0; i < std::min(now.size(), want->size()); ++i) {
        differing += now[i] != (*want)[i];
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  fmt::print(stderr, "x_window: the window still differs from {} ({} bytes) after {} s\n", path,
             differing, seconds);
  return 1;
}

int time_change(Display* display, Window window, const char* from, double seconds, char** command) {
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const auto before = read_file(from);
  if (!before) {
    fmt::print(stderr, "x_window: cannot read {}\n", from);
    return 1;
  }
  const pid_t child = fork();
  if (child == 0) {
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    fmt::print(stderr, "x_window: {} failed\n", command[0]);
    return 1;
  }
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    int width = 0, height = 0;
    if (const auto pixels = capture(display, window, width, height);
        pixels && ppm(*pixels, width, height) != *before) {
      const std::chrono::duration<double, std::milli> took = Clock::now() - start;
      fmt::print("{:.1f}\n", took.count());
      return 0;
    }
    // Polled without a pause: a capture of the window takes a few milliseconds already.
  }
  fmt::print(stderr, "x_window: the window did not change within {} s\n", seconds);
  return 1;
}

int save_ppm(Display* display, Window window, const char* path) {
  int width = 0, height = 0;
  const auto pixels = capture(display, window, width, height);
  if (!pixels) return 1;
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return 1;
  const std::string bytes = ppm(*pixels, width, height);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const auto window = argc > 2 ? window_id(argv[2]) : std::nullopt;
  const bool close = command == "close" && argc == 3;
  const bool settled = command == "settled" && (argc == 4 || argc == 5);
  const bool save = command == "save" && argc == 4;
  const bool same = command == "same" && argc == 5;
  const bool timed = command == "timed" && argc >= 6;
  if (!window || (!close && !settled && !save && !same && !timed)) {
    fmt::print(stderr,
               "usage: x_window close WINDOW | x_window settled WINDOW SECONDS [FROM] |"
               " x_window save WINDOW FILE | x_window same WINDOW FILE SECONDS |"
               " x_window timed WINDOW FROM SECONDS COMMAND...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    fmt::print(stderr, "x_window: cannot open the display\n");
    return 1;
  }
  const int status =
      timed  ? time_change(display, *window, argv[3], std::atof(argv[4]), argv + 5)
      : close ? close_window(display, *window)
      : save ? save_ppm(display, *window, argv[3])
      : same ? wait_same(display, *window, argv[3], std::atof(argv[4]))
             : wait_settled(display, *window, std::atof(argv[3]), argc == 5 ? argv[4] : nullptr);
  XCloseDisplay(display);
  return status;
}
