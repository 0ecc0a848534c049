// What the window scripts need from the X server besides xdotool's input:
//
//   x_window close WINDOW            asks the window to close, as a window manager's close
//                                    button does (WM_DELETE_WINDOW); xdotool can only destroy it
//   x_window settled WINDOW SECONDS  waits until the window shows a painted frame that stays
//                                    the same for half a second, at most SECONDS
//
// WINDOW is the decimal id that `xdotool search` prints. Exit status 0 on success, 1 on a
// timeout or an X failure, 2 for misuse.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
std::optional<std::vector<std::uint32_t>> capture(Display* display, Window window) {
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
  return pixels;
}

bool painted(const std::vector<std::uint32_t>& pixels) {
  return std::any_of(pixels.begin(), pixels.end(),
                     [&](std::uint32_t p) { return p != pixels.front(); });
}

int wait_settled(Display* display, Window window, double seconds) {
  // Errors while the window is being mapped are expected; the next poll tries again.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  const auto quiet = std::chrono::milliseconds(500);
  std::optional<std::vector<std::uint32_t>> last;
  auto since = Clock::now();
  while (Clock::now() < deadline) {
    auto now_pixels = capture(display, window);
    const auto now = Clock::now();
    if (!now_pixels || !painted(*now_pixels) || now_pixels != last) {
      last = std::move(now_pixels);
      since = now;
    } else if (now - since >= quiet) {
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::fprintf(stderr, "x_window: the window did not settle within %.0f s\n", seconds);
  return 1;
}

int save_ppm(Display* display, Window window, const char* path) {
  XWindowAttributes attributes;
  auto pixels = capture(display, window);
  if (!pixels || XGetWindowAttributes(display, window, &attributes) == 0) return 1;
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
  for (std::uint32_t p : *pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const auto window = argc > 2 ? window_id(argv[2]) : std::nullopt;
  const bool close = command == "close" && argc == 3;
  const bool settled = command == "settled" && argc == 4;
  const bool save = command == "save" && argc == 4;
  if (!window || (!close && !settled && !save)) {
    std::fprintf(stderr, "usage: x_window close WINDOW | x_window settled WINDOW SECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_window: cannot open the display\n");
    return 1;
  }
  const int status = close  ? close_window(display, *window)
                     : save ? save_ppm(display, *window, argv[3])
                            : wait_settled(display, *window, std::atof(argv[3]));
  XCloseDisplay(display);
  return status;
}
