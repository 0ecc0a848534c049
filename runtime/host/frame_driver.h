#pragma once
// The window's frame loop without the window: once per frame the widget polls its background
// work, palette invocations and operation outcomes are taken, and the widget is laid out and
// painted into a scene only when it asks for it (or the size changed). The host replays the
// scene; tests drive the same loop headless.

#include <optional>
#include <string_view>

#include "runtime/host/invocations.h"
#include "runtime/ui/a11y.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/event.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/launch.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/permission.h"
#include "runtime/ui/presence.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/state.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"
#include "runtime/ui/widget.h"

namespace zarn::ui::host {

class FrameDriver {
 public:
  FrameDriver(widget::Widget& widget, state::State& state, const app::App& app,
              tokens::Theme theme);

  // One frame at `size` (logical units). Answers whether a new scene was painted.
  bool frame(Size size, clock::Instant now);
  // The last painted scene.
  const scene::Scene& scene() const { return scene_; }
  // Where the scenes painted since the last whole frame differ from it, when every frame since
  // was partial (only what the widget named as damaged changed); none after a whole frame. A
  // host that kept the last whole frame's pixels redraws only this part.
  const std::optional<Rect>& patch() const { return patch_; }
  // The last layout error, if the last layout failed (nothing is painted then).
  const std::optional<std::string>& layout_error() const { return layout_error_; }

  // Hands an event to the widget; positions in logical units. Answers whether it was handled.
  bool handle_event(const event::Event& ev, event::Modifiers mods);
  void set_reduced_motion(bool reduced);
  // The widget's accessibility tree, with the bounds of the last painted frame.
  a11y::AccessNode access_tree() const { return widget_.build_access_tree(); }
  // Activates an accessible node by its id, as an assistive tool asked; the next frame
  // repaints. Answers whether the widget acted on it.
  bool activate_access(std::string_view id, a11y::ActivationKind kind);
  // The next frame lays out and paints whatever the widget says.
  void invalidate() { dirty_ = true; }
  // Nothing to paint, animate, carry out or wait for at `now`: until an event comes, a frame
  // would only poll. A host may then slow its frames down.
  bool idle(clock::Instant now) const;

  std::uint64_t frames_painted() const { return painted_; }
  // How many of them were whole (see patch()).
  std::uint64_t whole_frames_painted() const { return whole_painted_; }
  widget::Widget& widget() { return widget_; }
  state::State& state() { return state_; }

 private:
  bool paint(Size size);

  widget::Widget& widget_;
  state::State& state_;
  InvocationRunner invocations_;
  tokens::Theme theme_;
  text_render::TextRenderer text_;
  presence::PresenceCtx presence_;
  permission::PermissionContext permissions_;
  scene::Scene scene_;
  std::optional<std::string> layout_error_;
  std::optional<Rect> patch_;
  Size last_size_{};
  bool dirty_ = true;
  std::uint64_t painted_ = 0;
  std::uint64_t whole_painted_ = 0;
};

}  // namespace zarn::ui::host
