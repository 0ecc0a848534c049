#include "runtime/gtk/display_loss.h"

#include <gdk/gdk.h>
#include <poll.h>
#include <unistd.h>

#include <utility>

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#include <wayland-client.h>
#endif

namespace zarn::ui::host {

namespace {

std::function<void()>& drain_on_loss() {
  static std::function<void()> drain;
  return drain;
}

// Every way of noticing the loss ends here. Answers only when there is no drain to run, or
// when it already runs: a second loss while draining (the drain must not touch the display,
// but anything that did would come back) is left to the caller.
void drain_and_end() {
  static bool draining = false;
  if (draining || !drain_on_loss()) return;
  draining = true;
  drain_on_loss()();
  ::_exit(0);
}

// Backends that close the display themselves say so with the display's "closed" signal.
void on_closed(GdkDisplay*, gboolean is_error, gpointer) {
  if (is_error) drain_and_end();
}

gulong closed_handler = 0;

#ifdef GDK_WINDOWING_X11
int (*display_library_handler)(Display*) = nullptr;

int on_io_error(Display* display) {
  drain_and_end();
  if (display_library_handler) return display_library_handler(display);
  ::_exit(1);
}
#endif

#ifdef GDK_WINDOWING_WAYLAND
// The Wayland backend ends the process (status 1) from inside its event source as soon as it
// fails to read from or flush to a compositor that went away, without emitting "closed". This
// source watches the same connection at a higher priority, so it is prepared, checked and
// dispatched first and the backend's source never sees the dead connection.
struct ConnectionWatch {
  GSource source;
  wl_display* display;
  gpointer tag;
};

bool connection_lost(wl_display* display) {
  if (wl_display_get_error(display) != 0) return true;
  // Asked before the backend flushes what the last frame queued, which would fail and exit.
  pollfd fd{wl_display_get_fd(display), 0, 0};
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR)) != 0;
}

gboolean watch_prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  return connection_lost(reinterpret_cast<ConnectionWatch*>(source)->display);
}

gboolean watch_check(GSource* source) {
  auto* watch = reinterpret_cast<ConnectionWatch*>(source);
  return (g_source_query_unix_fd(source, watch->tag) & (G_IO_HUP | G_IO_ERR)) != 0 ||
         wl_display_get_error(watch->display) != 0;
}

gboolean watch_dispatch(GSource*, GSourceFunc, gpointer) {
  drain_and_end();
  // No drain: the backend's own source meets the loss next and ends the process as before.
  return G_SOURCE_REMOVE;
}

GSourceFuncs watch_funcs = {watch_prepare, watch_check, watch_dispatch, nullptr, nullptr, nullptr};

GSource* connection_watch = nullptr;

void watch_connection(GdkDisplay* display) {
  if (connection_watch != nullptr || !GDK_IS_WAYLAND_DISPLAY(display)) return;
  wl_display* connection = gdk_wayland_display_get_wl_display(display);
  GSource* source = g_source_new(&watch_funcs, sizeof(ConnectionWatch));
  auto* watch = reinterpret_cast<ConnectionWatch*>(source);
  watch->display = connection;
  watch->tag = g_source_add_unix_fd(source, wl_display_get_fd(connection),
                                    static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
  g_source_set_priority(source, G_PRIORITY_HIGH);
  g_source_set_name(source, "display loss");
  g_source_attach(source, nullptr);
  connection_watch = source;
}

void unwatch_connection() {
  if (connection_watch == nullptr) return;
  g_source_destroy(connection_watch);
  g_source_unref(connection_watch);
  connection_watch = nullptr;
}
#endif

}  // namespace

bool on_display_loss(std::function<void()> drain) {
  drain_on_loss() = std::move(drain);
  GdkDisplay* display = gdk_display_get_default();
  if (!drain_on_loss()) {
#ifdef GDK_WINDOWING_WAYLAND
    unwatch_connection();
#endif
    if (display != nullptr && closed_handler != 0) {
      g_signal_handler_disconnect(display, closed_handler);
    }
    closed_handler = 0;
    return false;
  }
  if (display == nullptr) return false;
  if (closed_handler == 0) {
    closed_handler = g_signal_connect(display, "closed", G_CALLBACK(on_closed), nullptr);
  }
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    const auto previous = XSetIOErrorHandler(on_io_error);
    if (previous != on_io_error) display_library_handler = previous;
  }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  watch_connection(display);
#endif
  return true;
}

}  // namespace zarn::ui::host
