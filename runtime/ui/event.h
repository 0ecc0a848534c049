#pragma once
// Input events as the toolkit hands them to widgets. Positions are in physical pixels
// (logical units times the display scale); widgets divide by the scale.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zarn::ui::event {

// Numeric kinds are stable: widgets may switch on them.
enum class EventKind : std::uint8_t {
  KeyPress = 0,
  KeyRepeat = 1,  // auto-repeat of a held key, handled like a press
  PointerMove = 14,
  Wheel = 17,
  PointerButton = 18,
  Other = 255,  // focus, enter and leave and the like, which no widget acts on yet
};

enum class NamedKey : std::uint16_t {
  Enter = 1,
  Tab = 2,
  Space = 3,
  Backspace = 4,
  Delete = 5,
  Left = 6,
  Right = 7,
  Up = 8,
  Down = 9,
  Home = 10,
  End = 11,
  PageUp = 12,
  PageDown = 13,
  F2 = 20,
  F10 = 29,
  Escape = 42,
  // The context-menu key beside the right Control.
  Menu = 43,
};

// Modifier bits as the platform reports them.
struct Modifiers {
  static constexpr std::uint32_t kShift = 1u << 2;
  static constexpr std::uint32_t kControl = 1u << 5;
  static constexpr std::uint32_t kSuper = 1u << 11;
  // Alt starts no shortcut of its own, but a key pressed with it is never typed text.
  static constexpr std::uint32_t kAlt = 1u << 3;

  std::uint32_t bits = 0;

  bool shift() const { return bits & kShift; }
  bool control() const { return bits & kControl; }
  bool super() const { return bits & kSuper; }
  bool alt() const { return bits & kAlt; }
  // Shortcuts accept Control and Super alike.
  bool primary() const { return control() || super(); }
  // Held with a character key, these make it a command, not text.
  bool command() const { return primary() || alt(); }
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct NamedKeyCode {
  NamedKey key;
  friend bool operator==(const NamedKeyCode&, const NamedKeyCode&) = default;
};
struct CharacterKey {
  std::string text;  // the character(s) the key produces, UTF-8
  friend bool operator==(const CharacterKey&, const CharacterKey&) = default;
};

struct KeyEvent {
  std::variant<NamedKeyCode, CharacterKey> key;
  std::optional<std::string> text;  // committed text that came with the key, if any
  // Set while an input method is composing: the key belongs to the composition and
  // shortcuts and editors must leave it alone.
  std::uint8_t composing = 0;

  const NamedKey* named() const {
    auto* k = std::get_if<NamedKeyCode>(&key);
    return k ? &k->key : nullptr;
  }
  bool is(NamedKey k) const { return named() != nullptr && *named() == k; }
  const std::string* character() const {
    auto* k = std::get_if<CharacterKey>(&key);
    return k ? &k->text : nullptr;
  }
};

struct PointerMove {
  double x = 0.0;
  double y = 0.0;
};

enum class WheelMode : std::uint8_t { Lines = 0, Pixels = 1 };

struct Wheel {
  WheelMode mode = WheelMode::Lines;
  // Pixel deltas are doubles; line deltas come from the platform as floats.
  double pixel_dx = 0.0, pixel_dy = 0.0;
  float line_dx = 0.0f, line_dy = 0.0f;
  double x = 0.0, y = 0.0;
};

enum class Button : std::uint16_t { Primary = 0, Secondary = 1, Middle = 2 };

struct PointerButton {
  Button button = Button::Primary;
  bool released = false;
  std::uint8_t click_count = 1;  // 2 for the second press of a double click
  double x = 0.0;
  double y = 0.0;
};

struct OtherEvent {};

struct Event {
  EventKind kind = EventKind::Other;
  std::variant<OtherEvent, KeyEvent, PointerMove, Wheel, PointerButton> payload;

  static Event key(NamedKey k, std::uint8_t composing = 0);
  static Event character(std::string text, std::uint8_t composing = 0);
  static Event key_repeat(NamedKey k);
  static Event pointer_move(double x, double y);
  static Event press(Button b, double x, double y, std::uint8_t clicks = 1);
  static Event release(Button b, double x, double y);
  static Event wheel_lines(float dx, float dy);
  static Event wheel_pixels(double dx, double dy);

  bool is_key() const { return kind == EventKind::KeyPress || kind == EventKind::KeyRepeat; }
  const KeyEvent* as_key() const { return is_key() ? std::get_if<KeyEvent>(&payload) : nullptr; }
  const PointerMove* as_pointer_move() const { return std::get_if<PointerMove>(&payload); }
  const Wheel* as_wheel() const { return std::get_if<Wheel>(&payload); }
  const PointerButton* as_button() const { return std::get_if<PointerButton>(&payload); }
  // A press (not a release) of `b`.
  bool is_press(Button b) const {
    auto* p = as_button();
    return p != nullptr && !p->released && p->button == b;
  }
};

}  // namespace zarn::ui::event
