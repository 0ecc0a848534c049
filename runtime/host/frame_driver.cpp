/*
 * Drives the widget one frame at a time. frame() polls background work, runs queued palette
 * invocations and takes the outcomes of operations. It calls paint() only when something marked
 * the driver dirty, the widget asks for a redraw or a frame, or the size changed. paint() lays out
 * into a fresh tree and paints into a new scene. On a partial frame, it adds the widget's damage
 * to patch_. Events, access activations and motion changes mark the driver dirty, so the next
 * frame paints whole.
 */
#include "runtime/host/frame_driver.h"

#include <vector>

namespace zarn::ui::host {

FrameDriver::FrameDriver(widget::Widget& widget, state::State& state, const app::App& app,
                         tokens::Theme theme)
    : widget_(widget),
      state_(state),
      invocations_(app),
      theme_(theme),
      presence_(presence::PresenceCtx::empty()),
      permissions_(permission::PermissionContext::permissive()) {
  text_.set_text_scale(theme_.scale);
}

bool FrameDriver::frame(Size size, clock::Instant now) {
  widget_.poll_background_work(state_);
  invocations_.run_pending(widget_, state_);
  if (invocations_.take_results(widget_)) dirty_ = true;
  if (size != last_size_) dirty_ = true;
  if (!dirty_ && !widget_.needs_redraw() && !widget_.needs_frame(now)) return false;
  const bool painted = paint(size);
  // Counts every attempted paint, including one whose layout failed and answered false.
  ++state_.frame;
  return painted;
}

bool FrameDriver::idle(clock::Instant now) const {
  return !dirty_ && invocations_.running() == 0 && !widget_.needs_redraw() &&
         !widget_.needs_frame(now) && !widget_.background_work_pending(state_);
}

bool FrameDriver::paint(Size size) {
  // An event, a new size or the widget's own redraw may change anything; a frame that only an
  // animation asked for changes what the widget names.
  const bool whole = dirty_ || widget_.needs_redraw();
  // Cleared before layout, so a failed layout is not retried until something marks the driver
  // dirty again or the widget asks.
  dirty_ = false;
  last_size_ = size;
  widget::layout::LayoutTree tree;
  widget::layout::BoundNodeMap nodes;
  widget::LayoutCtx layout_ctx{tree, nodes, 1.0f};
  const auto root = widget_.build_layout(layout_ctx);
  if (!root) {
    layout_error_ = "the widget built no layout";
    return false;
  }
  nodes.rebuild(tree);
  if (auto laid = widget::layout::compute_widget_layout(tree, *root, size.width, size.height);
      !laid) {
    layout_error_ = laid.error().debug();
    return false;
  }
  layout_error_.reset();
  widget_.layout_node({0.0, 0.0}, *root, tree);
  scene_ = scene::Scene();
  widget::PaintCtx paint_ctx{scene_, Affine::identity(), text_, theme_, presence_, permissions_};
  widget_.paint(paint_ctx);
  std::vector<Rect> damage;
  if (!whole) widget_.damage_rects(damage);
  // A partial frame whose widget names no damage is treated as whole as well.
  if (damage.empty()) {
    patch_.reset();
    ++whole_painted_;
  } else {
    // Adds this frame's damage to the patch kept since the last whole frame; for example,
    // (0,0,10,10) and (20,0,5,5) give (0,0,25,10).
    for (const Rect& r : damage) patch_ = patch_ ? patch_->united(r) : r;
    // The patch is clipped to the current size.
    patch_ = patch_->intersect(Rect::from_origin_size({0.0, 0.0}, size));
  }
  widget_.clear_redraw_flags();
  ++painted_;
  return true;
}

bool FrameDriver::handle_event(const event::Event& ev, event::Modifiers mods) {
  bool handled = false;
  // The program runs at scale 1: Cairo's device scale takes care of HiDPI.
  widget_.handle_event(ev, mods, state_, 1.0, handled);
  // Marked dirty whether or not the widget handled the event.
  dirty_ = true;
  return handled;
}

bool FrameDriver::activate_access(std::string_view id, a11y::ActivationKind kind) {
  dirty_ = true;
  return widget_.activate_access_id(id, kind, state_);
}

void FrameDriver::set_reduced_motion(bool reduced) {
  widget_.set_reduced_motion(reduced);
  dirty_ = true;
}

}  // namespace zarn::ui::host
