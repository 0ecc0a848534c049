#include "runtime/host/display_loss.h"

#include <gdk/gdk.h>
#include <unistd.h>

#include <utility>

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#endif

namespace zarn::ui::host {

namespace {

std::function<void()>& drain_on_loss() {
  static std::function<void()> drain;
  return drain;
}

#ifdef GDK_WINDOWING_X11
int (*display_library_handler)(Display*) = nullptr;

int on_io_error(Display* display) {
  static bool draining = false;
  // A second loss while draining (the drain must not touch the display, but anything that
  // did would come back here) ends the process as the display library would.
  if (!draining && drain_on_loss()) {
    draining = true;
    drain_on_loss()();
    ::_exit(0);
  }
  if (display_library_handler) return display_library_handler(display);
  ::_exit(1);
}
#endif

}  // namespace

bool on_display_loss(std::function<void()> drain) {
  drain_on_loss() = std::move(drain);
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  const auto previous = XSetIOErrorHandler(on_io_error);
  if (previous != on_io_error) display_library_handler = previous;
  return true;
#else
  return false;
#endif
}

}  // namespace zarn::ui::host
