// Which element gets an input event: the modal rename editor and name box first, then keys,
// the wheel, pointer moves and pointer buttons.

#include <cmath>
#include <utility>

#include "app/app.h"
#include "app/menu_commands.h"
#include "app/tab_menu_commands.h"
#include "runtime/crdt/document.h"

namespace quillo {

namespace event = zarn::ui::event;

namespace {

// A scale that is not a finite positive number would turn every position into NaN or infinity.
double usable_scale(double scale) {
  return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

bool finite_point(double x, double y) {
  return std::isfinite(x) && std::isfinite(y);
}

bool is_escape(const event::Event& ev) {
  const auto* key = ev.as_key();
  return key != nullptr && key->composing == 0 && key->is(event::NamedKey::Escape);
}

// More keys than anyone types while a workbook loads; beyond them keys are dropped.
constexpr std::size_t kMaxHeldKeys = 4096;

}  // namespace

void QuilloApp::run_held_keys(Document& doc) {
  for (const HeldKey& held : std::exchange(held_keys_, {})) {
    bool handled = false;
    route_event(doc, held.event, held.mods, held.scale, handled);
  }
}

void QuilloApp::handle_event(const event::Event& ev, event::Modifiers mods,
                             zarn::ui::state::State& state, double scale, bool& handled) {
  route_event(state.doc(), ev, mods, scale, handled);
}

void QuilloApp::route_event(Document& doc, const event::Event& ev, event::Modifiers mods,
                            double scale, bool& handled) {
  scale = usable_scale(scale);
  if (cancel_paste(ev)) {
    handled = true;
    return;
  }
  if (ev.is_key() && persistence_.load_started() && !persistence_.loaded() && !screenshot_only_) {
    if (held_keys_.size() < kMaxHeldKeys) held_keys_.push_back({ev, mods, scale});
    handled = true;
    return;
  }
  // Positions that are not finite would poison every hit test; such events are dropped whole.
  if (const auto* move = ev.as_pointer_move()) {
    if (!finite_point(move->x, move->y)) return;
    pointer_ = {move->x / scale, move->y / scale};
  } else if (const auto* button = ev.as_button()) {
    if (!finite_point(button->x, button->y)) return;
    pointer_ = {button->x / scale, button->y / scale};
  }

  bool took = false;
  if (popups_.tab_rename()) {
    took = route_rename_editor(doc, ev, mods, scale);
  } else if (popups_.name_box()) {
    took = route_name_box(doc, ev, mods, scale);
  } else if (ev.is_key()) {
    took = route_key(doc, ev, mods, scale);
  } else if (const auto* wheel = ev.as_wheel(); wheel && ev.kind == event::EventKind::Wheel) {
    took = route_wheel(*wheel, scale);
  } else if (ev.kind == event::EventKind::PointerMove) {
    took = route_pointer_move();
  } else if (const auto* button = ev.as_button();
             button && ev.kind == event::EventKind::PointerButton) {
    took = route_button(doc, *button, mods);
  }
  if (took) handled = true;
}

bool QuilloApp::route_rename_editor(Document& doc, const event::Event& ev, event::Modifiers mods,
                                    double scale) {
  auto& rename = *popups_.tab_rename();
  rename.label.apply_layout_external(rename.rect);
  rename.label.handle_event(ev, mods, scale);
  run(doc, settle_tab_rename);
  apply(CommandOutcome::done());
  return true;
}

bool QuilloApp::route_name_box(Document& doc, const event::Event& ev, event::Modifiers mods,
                               double scale) {
  apply(CommandOutcome::done());
  const Rect& box = chrome_.rects().name_box;
  if (ev.is_press(event::Button::Primary) && !box.contains(pointer_)) {
    popups_.name_box().reset();
    return true;
  }
  if (is_escape(ev)) {
    popups_.name_box().reset();
    return true;
  }
  auto& input = *popups_.name_box();
  input.apply_layout_external(box.inset(8.0, 2.0, 4.0, 2.0));
  input.handle_event(ev, mods, scale);
  if (input.take_submitted()) {
    const std::string text = input.value();
    run(doc, commit_name_box, text);
  }
  return true;
}

}  // namespace quillo
