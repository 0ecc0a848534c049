/*
 * Builds Event values for each input kind, pairing every EventKind tag with the payload type that
 * as_key, as_button and the other accessors look for.
 */
#include "runtime/ui/event.h"

namespace zarn::ui::event {

Event Event::key(NamedKey k, std::uint8_t composing) {
  return {EventKind::KeyPress, KeyEvent{NamedKeyCode{k}, std::nullopt, composing}};
}

Event Event::character(std::string text, std::uint8_t composing) {
  // A character key carries its text twice, as the key and as the committed text, so editors
  // reading KeyEvent::text see it typed.
  KeyEvent key{CharacterKey{text}, text, composing};
  return {EventKind::KeyPress, std::move(key)};
}

// Repeats never carry a composing flag.
Event Event::key_repeat(NamedKey k) {
  return {EventKind::KeyRepeat, KeyEvent{NamedKeyCode{k}, std::nullopt, 0}};
}

Event Event::pointer_move(double x, double y) {
  return {EventKind::PointerMove, PointerMove{x, y}};
}

Event Event::press(Button b, double x, double y, std::uint8_t clicks) {
  return {EventKind::PointerButton, PointerButton{b, false, clicks, x, y}};
}

Event Event::release(Button b, double x, double y) {
  // A release always reports a click count of 1, whatever the press reported.
  return {EventKind::PointerButton, PointerButton{b, true, 1, x, y}};
}

Event Event::wheel_lines(float dx, float dy) {
  Wheel w;
  w.mode = WheelMode::Lines;
  w.line_dx = dx;
  w.line_dy = dy;
  return {EventKind::Wheel, w};
}

Event Event::wheel_pixels(double dx, double dy) {
  Wheel w;
  w.mode = WheelMode::Pixels;
  w.pixel_dx = dx;
  w.pixel_dy = dy;
  return {EventKind::Wheel, w};
}

}  // namespace zarn::ui::event
