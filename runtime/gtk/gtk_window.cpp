#include "runtime/gtk/gtk_window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "runtime/base/named_thread.h"
#include "runtime/gtk/display_loss.h"
#include "runtime/gtk/gtk_access_proxies.h"
#include "runtime/gtk/gtk_clipboard.h"
#include "runtime/gtk/gtk_file_chooser.h"
#include "runtime/gtk/gtk_keys.h"
#include "runtime/gtk/scene_area.h"
#include "runtime/host/access_mirror.h"
#include "runtime/host/click_counter.h"
#include "runtime/host/frame_driver.h"

namespace zarn::ui::host {
namespace {

// How often a close looks whether the background work it waits for has ended.
constexpr guint kDrainPollMillis = 10;
// The accessibility tree is read again after a painted frame, at most this often: typing fast
// costs one read per burst, and a screen reader hears the change within a tenth of a second.
constexpr gint64 kAccessSyncMicros = 50'000;
// A running frame clock costs the UI thread on every frame, drawn or not. After this long with
// nothing to draw, animate or wait for, it stops, and background work is polled at the slow
// rate below until something happens; an event starts it again at once.
constexpr gint64 kIdleAfterMicros = 250'000;
constexpr guint kIdlePollMillis = 100;

struct Host {
  const launch::LaunchConfig* config = nullptr;
  std::unique_ptr<widget::Widget> widget;
  std::unique_ptr<state::State> state;
  std::unique_ptr<FrameDriver> driver;
  GMainLoop* loop = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  GtkIMContext* im = nullptr;
  std::set<guint> keys_down;
  std::unique_ptr<ClickCounter> clicks;
  // The accessibility proxies (none when GTK_A11Y=none turns accessibility off).
  std::unique_ptr<GtkAccessProxies> proxies;
  std::unique_ptr<AccessMirror> mirror;
  bool access_stale = true;
  gint64 access_synced_at = 0;
  std::vector<std::pair<std::string, a11y::ActivationKind>> activations;
  // Where the pointer was last seen over the area: GTK's scroll events carry no position.
  double pointer_x = 0.0, pointer_y = 0.0;
  // A close waits with the window up until every change is on disk; a second close request
  // cuts the wait short.
  bool closing = false;
  bool close_announced = false;
  bool cut_short = false;
  // Typed text the program refused to keep when a signal or the display's loss ended it.
  std::optional<std::string> refused_at_close;
  // Close requests the window system sent and those GTK passed on: GTK drops one that comes
  // while a modal dialog (the file chooser) holds the grab.
  std::uint64_t deletes_seen = 0;
  std::uint64_t closes_heard = 0;
  guint close_check = 0;
  NativeFileChooser* chooser = nullptr;
  bool exit_after_first_frame = false;
  // The frame clock's tick while the window is busy (0 while idle), the slow poll while idle.
  guint tick = 0;
  guint idle_poll = 0;
  gint64 busy_at = 0;

  Size size() const {
    return {static_cast<double>(gtk_widget_get_width(area)),
            static_cast<double>(gtk_widget_get_height(area))};
  }
  void send(const event::Event& ev, event::Modifiers mods) {
    if (closing) return;
    driver->handle_event(ev, mods);
    gtk_widget_queue_draw(area);
    wake();
  }
  // Nothing for the next frames to do but poll.
  bool idle() const { return !access_stale && activations.empty() && driver->idle(clock::now()); }
  void wake();
  void sleep();
};

gboolean on_tick(GtkWidget*, GdkFrameClock*, gpointer data);
gboolean on_idle_poll(gpointer data);

void Host::wake() {
  busy_at = g_get_monotonic_time();
  if (idle_poll != 0) g_source_remove(std::exchange(idle_poll, 0));
  if (tick == 0) tick = gtk_widget_add_tick_callback(area, on_tick, this, nullptr);
}

// Called from the tick, which removes itself.
void Host::sleep() {
  tick = 0;
  if (idle_poll == 0) idle_poll = g_timeout_add(kIdlePollMillis, on_idle_poll, this);
}

event::Modifiers current_modifiers(GtkEventController* controller) {
  return modifiers_of(gtk_event_controller_get_current_event_state(controller));
}

// Brings the proxies in line with the tree of the frames painted so far, and the keyboard
// focus with the tree's focused node.
void sync_access(Host* host) {
  if (!host->mirror || !host->access_stale) return;
  const gint64 now = g_get_monotonic_time();
  if (now - host->access_synced_at < kAccessSyncMicros) return;
  host->mirror->sync(host->driver->access_tree());
  host->proxies->focus(host->mirror->focus_target());
  host->access_stale = false;
  host->access_synced_at = now;
}

// Activations arrive during a call on the accessibility bus; they run here, between frames,
// where the widget is not inside another call.
void run_activations(Host* host) {
  auto pending = std::exchange(host->activations, {});
  for (const auto& [id, kind] : pending) (void)host->driver->activate_access(id, kind);
}

gboolean on_tick(GtkWidget*, GdkFrameClock*, gpointer data) {
  auto* host = static_cast<Host*>(data);
  // While a close waits, the window goes on being drawn and read (it says what it waits for)
  // but takes no more input.
  sync_access(host);
  if (!host->closing) run_activations(host);
  if (host->driver->frame(host->size(), clock::now())) {
    gtk_widget_queue_draw(host->area);
    host->access_stale = true;
  }
  const gint64 now = g_get_monotonic_time();
  if (!host->idle()) {
    host->busy_at = now;
  } else if (now - host->busy_at >= kIdleAfterMicros) {
    host->sleep();
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

gboolean on_idle_poll(gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (host->driver->frame(host->size(), clock::now())) {
    gtk_widget_queue_draw(host->area);
    host->access_stale = true;
  }
  if (host->idle()) return G_SOURCE_CONTINUE;
  host->idle_poll = 0;
  host->wake();
  return G_SOURCE_REMOVE;
}

// A new size is laid out by the next frame.
void on_resize(GtkDrawingArea*, int, int, gpointer data) {
  static_cast<Host*>(data)->wake();
}

void on_drawn(Host* host) {
  if (host->exit_after_first_frame && host->driver->frames_painted() > 0) {
    g_main_loop_quit(host->loop);
  }
}

gboolean drain(gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (host->cut_short) return G_SOURCE_REMOVE;
  if (!std::exchange(host->close_announced, true)) {
    host->widget->close_requested(*host->state);
    gtk_widget_queue_draw(host->area);
    host->wake();
  }
  host->widget->poll_background_work(*host->state);
  if (host->widget->background_work_pending(*host->state)) return G_SOURCE_CONTINUE;
  g_main_loop_quit(host->loop);
  return G_SOURCE_REMOVE;
}

void begin_close(Host* host) {
  if (host->closing) {
    // Asked again while waiting: the user will not wait for the save. What is lost is said
    // when the loop has ended.
    host->cut_short = true;
    g_main_loop_quit(host->loop);
    return;
  }
  host->closing = true;
  g_timeout_add(kDrainPollMillis, drain, host);
}

// Where the close was asked for: only a window that stays open can show a refusal.
enum class CloseFrom { Window, Elsewhere };

// Typed text is kept before any close waits. When it cannot be, a window close is called off
// (the window shows why); any other close goes on, and the exit says what was lost.
void request_close(Host* host, CloseFrom from) {
  if (!host->closing) {
    if (auto refused = host->widget->commit_typed_text(*host->state)) {
      gtk_widget_queue_draw(host->area);
      host->wake();
      if (from == CloseFrom::Window) return;
      host->refused_at_close = std::move(refused);
    }
  }
  begin_close(host);
}

// Set by a signal that asks for the end while the display is gone and no main loop runs.
volatile std::sig_atomic_t stop_requested_without_display = 0;
void on_stop_without_display(int) {
  stop_requested_without_display = 1;
}

// Says on standard error what ending now loses; answers the exit status that goes with it.
int report_unsaved(Host* host) {
  const auto unsaved = host->widget->unsaved_changes(*host->state);
  if (!unsaved) return 0;
  const std::string& name = host->config->program_name.empty() ? host->config->application_id
                                                               : host->config->program_name;
  fmt::print(stderr, "{}: {}\n", name, *unsaved);
  std::fflush(stderr);
  return 1;
}

// Says on standard error what typed text a close by signal or display loss could not keep.
int report_refused(Host* host) {
  if (!host->refused_at_close) return 0;
  const std::string& name = host->config->program_name.empty() ? host->config->application_id
                                                               : host->config->program_name;
  fmt::print(stderr, "{}: {}\n", name, *host->refused_at_close);
  std::fflush(stderr);
  return 1;
}

// The display is gone: the same wait as a close, run here without the main loop (which would
// touch the display), then the process ends. A termination signal cuts the wait short, as a
// second close request does.
void drain_without_display(Host* host) {
  host->closing = true;
  struct sigaction stop {};
  stop.sa_handler = on_stop_without_display;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &stop, nullptr);
  host->refused_at_close = host->widget->commit_typed_text(*host->state);
  // No chooser answers without a display: a close would wait for it for ever.
  if (host->chooser != nullptr) host->chooser->close();
  host->widget->close_requested(*host->state);
  while (stop_requested_without_display == 0) {
    host->widget->poll_background_work(*host->state);
    if (!host->widget->background_work_pending(*host->state)) break;
    g_usleep(kDrainPollMillis * 1000);
  }
  const int refused = report_refused(host);
  if (report_unsaved(host) != 0 || refused != 0) ::_exit(1);
}

gboolean on_close_request(GtkWindow*, gpointer data) {
  auto* host = static_cast<Host*>(data);
  ++host->closes_heard;
  request_close(host, CloseFrom::Window);
  return TRUE;  // the window is hidden now and destroyed after the loop
}

gboolean on_signal(gpointer data) {
  request_close(static_cast<Host*>(data), CloseFrom::Elsewhere);
  return G_SOURCE_CONTINUE;
}

// Runs once GTK has handled the close request the window system sent: one it dropped (a chooser
// was up, answering perhaps a file the user had just picked) is honoured all the same.
gboolean close_if_dropped(gpointer data) {
  auto* host = static_cast<Host*>(data);
  host->close_check = 0;
  if (host->deletes_seen > host->closes_heard) {
    host->closes_heard = host->deletes_seen;
    request_close(host, CloseFrom::Window);
  }
  return G_SOURCE_REMOVE;
}

// Sees every surface event before GTK handles it.
gboolean watch_close_requests(GSignalInvocationHint*, guint count, const GValue* params,
                              gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (count < 2 || host->window == nullptr) return TRUE;
  auto* surface = static_cast<GdkSurface*>(g_value_get_object(&params[0]));
  auto* event = static_cast<GdkEvent*>(g_value_peek_pointer(&params[1]));
  if (event != nullptr && gdk_event_get_event_type(event) == GDK_DELETE &&
      surface == gtk_native_get_surface(GTK_NATIVE(host->window))) {
    ++host->deletes_seen;
    if (host->close_check == 0) {
      host->close_check = g_idle_add_full(G_PRIORITY_HIGH, close_if_dropped, host, nullptr);
    }
  }
  return TRUE;
}

// Shortcuts are decided before the input method sees the key: an input method may commit
// Super+G as a plain "g". Every other key goes to the input method first, and only what it
// leaves (named keys) is sent as a key.
gboolean on_key_pressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                        GdkModifierType state, gpointer data) {
  auto* host = static_cast<Host*>(data);
  const bool repeat = !host->keys_down.insert(keycode).second;
  auto* key_controller = GTK_EVENT_CONTROLLER(controller);
  const bool shortcut = shortcut_state(state);
  if (!shortcut && gtk_im_context_filter_keypress(
                       host->im, gtk_event_controller_get_current_event(key_controller))) {
    return TRUE;
  }
  auto ev = translate_key(keyval, state, repeat);
  if (!ev) return FALSE;
  host->send(*ev, current_modifiers(key_controller));
  return TRUE;
}

void on_key_released(GtkEventControllerKey* controller, guint, guint keycode, GdkModifierType,
                     gpointer data) {
  auto* host = static_cast<Host*>(data);
  host->keys_down.erase(keycode);
  (void)gtk_im_context_filter_keypress(
      host->im, gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller)));
}

void on_commit(GtkIMContext*, const char* text, gpointer data) {
  auto* host = static_cast<Host*>(data);
  host->send(translate_commit(text), {});
}

std::optional<event::Button> button_of(guint button) {
  switch (button) {
    case GDK_BUTTON_PRIMARY:
      return event::Button::Primary;
    case GDK_BUTTON_MIDDLE:
      return event::Button::Middle;
    case GDK_BUTTON_SECONDARY:
      return event::Button::Secondary;
    default:
      return std::nullopt;
  }
}

// Pointer positions come relative to the window's surface; the widget wants the area's.
bool area_position(Host* host, GdkEvent* event, double& x, double& y) {
  double sx = 0, sy = 0;
  if (!gdk_event_get_position(event, &sx, &sy)) return false;
  GtkNative* native = gtk_widget_get_native(host->area);
  double tx = 0, ty = 0;
  gtk_native_get_surface_transform(native, &tx, &ty);
  return gtk_widget_translate_coordinates(GTK_WIDGET(native), host->area, sx - tx, sy - ty, &x, &y);
}

gboolean on_pointer(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
  auto* host = static_cast<Host*>(data);
  const event::Modifiers mods = modifiers_of(gdk_event_get_modifier_state(event));
  double x = 0, y = 0;
  switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS: {
      auto button = button_of(gdk_button_event_get_button(event));
      if (!button || !area_position(host, event, x, y)) return FALSE;
      host->pointer_x = x;
      host->pointer_y = y;
      gtk_widget_grab_focus(host->area);
      const std::uint8_t clicks = host->clicks->press(*button, x, y, clock::now());
      host->send(event::Event::press(*button, x, y, clicks), mods);
      return TRUE;
    }
    case GDK_BUTTON_RELEASE: {
      auto button = button_of(gdk_button_event_get_button(event));
      if (!button || !area_position(host, event, x, y)) return FALSE;
      host->send(event::Event::release(*button, x, y), mods);
      return TRUE;
    }
    case GDK_MOTION_NOTIFY:
      if (!area_position(host, event, x, y)) return FALSE;
      host->pointer_x = x;
      host->pointer_y = y;
      host->send(event::Event::pointer_move(x, y), mods);
      return FALSE;
    case GDK_SCROLL: {
      double dx = 0, dy = 0;
      gdk_scroll_event_get_deltas(event, &dx, &dy);
      auto ev = translate_scroll(gdk_scroll_event_get_direction(event), dx, dy,
                                 gdk_scroll_event_get_unit(event) == GDK_SCROLL_UNIT_SURFACE,
                                 gdk_event_get_modifier_state(event));
      if (!ev) return FALSE;
      if (auto* wheel = std::get_if<event::Wheel>(&ev->payload); wheel != nullptr) {
        if (area_position(host, event, x, y)) {
          host->pointer_x = x;
          host->pointer_y = y;
        }
        wheel->x = host->pointer_x;
        wheel->y = host->pointer_y;
      }
      host->send(*ev, mods);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void on_focus_enter(GtkEventControllerFocus*, gpointer data) {
  gtk_im_context_focus_in(static_cast<Host*>(data)->im);
}
void on_focus_leave(GtkEventControllerFocus*, gpointer data) {
  gtk_im_context_focus_out(static_cast<Host*>(data)->im);
}

bool animations_enabled() {
  gboolean enabled = TRUE;
  g_object_get(gtk_settings_get_default(), "gtk-enable-animations", &enabled, nullptr);
  return enabled;
}

void on_animations_changed(GObject*, GParamSpec*, gpointer data) {
  auto* host = static_cast<Host*>(data);
  host->driver->set_reduced_motion(!animations_enabled());
  host->wake();
}

// GTK's own switch for accessibility; with it off, no proxies are made.
bool accessibility_off() {
  const char* setting = std::getenv("GTK_A11Y");
  return setting != nullptr && std::string_view(setting) == "none";
}

std::unique_ptr<ClickCounter> desktop_click_counter() {
  int interval_ms = 400, distance = 5;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &interval_ms,
               "gtk-double-click-distance", &distance, nullptr);
  return std::make_unique<ClickCounter>(std::chrono::milliseconds(interval_ms),
                                        static_cast<double>(distance));
}

void connect_input(Host& host) {
  GtkEventController* keys = gtk_event_controller_key_new();
  host.im = gtk_im_multicontext_new();
  gtk_im_context_set_client_widget(host.im, host.area);
  gtk_im_context_set_use_preedit(host.im, FALSE);
  g_signal_connect(host.im, "commit", G_CALLBACK(on_commit), &host);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(on_key_pressed), &host);
  g_signal_connect(keys, "key-released", G_CALLBACK(on_key_released), &host);
  // Keys are read on their way down: the focus may sit on an accessibility proxy, which is
  // never mapped, and GTK does not let keys bubble up from there.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  gtk_widget_add_controller(host.window, keys);

  GtkEventController* focus = gtk_event_controller_focus_new();
  g_signal_connect(focus, "enter", G_CALLBACK(on_focus_enter), &host);
  g_signal_connect(focus, "leave", G_CALLBACK(on_focus_leave), &host);
  gtk_widget_add_controller(host.window, focus);

  GtkEventController* pointer = gtk_event_controller_legacy_new();
  g_signal_connect(pointer, "event", G_CALLBACK(on_pointer), &host);
  gtk_widget_add_controller(host.area, pointer);
}

}  // namespace

int run_window(const launch::LaunchConfig& config, app::App& app) {
  const std::string& name =
      config.program_name.empty() ? config.application_id : config.program_name;
  const std::string& title = config.display_name.empty() ? name : config.display_name;
  // Screen readers list the program under this name (GTK's accessibility bridge names the
  // application after the program name); set before GTK reads it.
  g_set_prgname(title.c_str());
  g_set_application_name(title.c_str());
  if (!gtk_init_check()) {
    fmt::print(stderr, "{}: cannot open a display; use --screenshot for pictures\n", name);
    return 1;
  }
  // GTK takes the user's locale; numbers are always read and printed the C way.
  std::setlocale(LC_NUMERIC, "C");
  if (!config.factory || !config.open_document) {
    fmt::print(stderr, "{}: the application cannot be started\n", name);
    return 1;
  }
  auto document = config.open_document();
  if (!document) {
    fmt::print(stderr, "{}: {}\n", name, document.error());
    return 1;
  }

  Host host;
  host.config = &config;
  host.state = std::make_unique<state::State>(std::move(*document));
  host.widget = config.factory();
  host.driver =
      std::make_unique<FrameDriver>(*host.widget, *host.state, app, tokens::light_theme());
  host.clicks = desktop_click_counter();
  host.exit_after_first_frame = std::getenv("ZARN_HOST_EXIT_AFTER_FIRST_FRAME") != nullptr;
  host.loop = g_main_loop_new(nullptr, FALSE);

  host.window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(host.window), title.c_str());
  const launch::WindowSize size =
      config.window_size ? config.window_size() : launch::WindowSize{1280, 800};
  gtk_window_set_default_size(GTK_WINDOW(host.window), static_cast<int>(size.width),
                              static_cast<int>(size.height));
  // The drawing area stands for the root of the accessibility tree.
  host.area = scene_area_new(*host.driver, [&host] { on_drawn(&host); });
  gtk_widget_set_focusable(host.area, TRUE);
  if (config.min_window_size.width > 0 || config.min_window_size.height > 0) {
    gtk_widget_set_size_request(host.area, static_cast<int>(config.min_window_size.width),
                                static_cast<int>(config.min_window_size.height));
  }
  gtk_widget_set_hexpand(host.area, TRUE);
  gtk_widget_set_vexpand(host.area, TRUE);
  gtk_window_set_child(GTK_WINDOW(host.window), host.area);
  connect_input(host);
  if (!accessibility_off()) {
    host.proxies = std::make_unique<GtkAccessProxies>(
        host.area, [&host](std::string id, a11y::ActivationKind kind) {
          host.activations.emplace_back(std::move(id), kind);
          host.wake();
        });
    host.mirror = std::make_unique<AccessMirror>(*host.proxies);
  }
  g_signal_connect(host.window, "close-request", G_CALLBACK(on_close_request), &host);
  const guint surface_event = g_signal_lookup("event", GDK_TYPE_SURFACE);
  const gulong close_watch =
      g_signal_add_emission_hook(surface_event, 0, watch_close_requests, &host, nullptr);
  const guint term = g_unix_signal_add(SIGTERM, on_signal, &host);
  const guint interrupt = g_unix_signal_add(SIGINT, on_signal, &host);
  // A closed terminal or session ends the program as a close does, never mid-save.
  const guint hangup = g_unix_signal_add(SIGHUP, on_signal, &host);
  on_display_loss([&host] { drain_without_display(&host); });
  g_signal_connect(gtk_settings_get_default(), "notify::gtk-enable-animations",
                   G_CALLBACK(on_animations_changed), &host);
  host.driver->set_reduced_motion(!animations_enabled());

  auto previous_clipboard = text_selection::set_clipboard(
      std::make_shared<GdkTextClipboard>(gtk_widget_get_clipboard(host.window)));
  const auto chooser = std::make_shared<NativeFileChooser>(GTK_WINDOW(host.window));
  portal::set_file_chooser(chooser);
  host.chooser = chooser.get();

  g_signal_connect(host.area, "resize", G_CALLBACK(on_resize), &host);
  host.wake();
  gtk_window_present(GTK_WINDOW(host.window));
  gtk_widget_grab_focus(host.area);
  g_main_loop_run(host.loop);

  if (host.idle_poll != 0) g_source_remove(host.idle_poll);
  g_signal_remove_emission_hook(surface_event, close_watch);
  if (host.close_check != 0) g_source_remove(host.close_check);
  const int refused = report_refused(&host);
  const int status = report_unsaved(&host) != 0 || refused != 0 ? 1 : 0;
  // A close cut short (the status says what was not saved) leaves at once, before the widget
  // that owns the save thread is destroyed and would wait for the save: a save in flight
  // publishes only by renaming a finished temporary file, so the file stays whole, and the next
  // start removes the temporary.
  if (status != 0 && !base::wait_for_worker_bodies(std::chrono::milliseconds(0))) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
  }
  g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), &host);
  g_source_remove(term);
  g_source_remove(interrupt);
  g_source_remove(hangup);
  on_display_loss(nullptr);
  chooser->close();
  portal::set_file_chooser(nullptr);
  text_selection::set_clipboard(nullptr);
  if (host.mirror) host.mirror->clear();
  host.mirror.reset();
  host.proxies.reset();
  host.driver.reset();
  host.widget.reset();
  gtk_window_destroy(GTK_WINDOW(host.window));
  g_object_unref(host.im);
  g_main_loop_unref(host.loop);
  return status;
}

}  // namespace zarn::ui::host
