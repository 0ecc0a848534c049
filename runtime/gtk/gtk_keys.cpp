/*
 * Translates GDK's key, scroll and input-method events into the toolkit's events. A key press goes
 * through `translate_key`, which asks `named_key_of` and `shortcut_state`; anything that is
 * neither a named key nor a shortcut is left to the input method, whose commits come through
 * `translate_commit`. Space is split between the two paths, so a plain Space press yields nothing
 * here and the committed " " becomes the Space key. Scrolls become wheel events in lines or pixels
 * with the sign flipped.
 */
#include "runtime/gtk/gtk_keys.h"

#include <array>
#include <string>
#include <utility>

namespace zarn::ui::host {

using event::NamedKey;

// Only Shift, Control, Super and Alt are carried over; any other mask bit in `state` is dropped.
event::Modifiers modifiers_of(GdkModifierType state) {
  std::uint32_t bits = 0;
  if (state & GDK_SHIFT_MASK) bits |= event::Modifiers::kShift;
  if (state & GDK_CONTROL_MASK) bits |= event::Modifiers::kControl;
  if (state & GDK_SUPER_MASK) bits |= event::Modifiers::kSuper;
  if (state & GDK_ALT_MASK) bits |= event::Modifiers::kAlt;
  return {bits};
}

std::optional<NamedKey> named_key_of(guint keyval) {
  // A linear search over 32 pairs; main, keypad and ISO variants map to the same key. ISO_Left_Tab
  // (Shift+Tab) gives Tab, and Shift still arrives separately through `modifiers_of`. Any keyval
  // not listed gives nothing.
  static constexpr std::array<std::pair<guint, NamedKey>, 32> kKeys = {{
      {GDK_KEY_Return, NamedKey::Enter},
      {GDK_KEY_KP_Enter, NamedKey::Enter},
      {GDK_KEY_ISO_Enter, NamedKey::Enter},
      {GDK_KEY_Tab, NamedKey::Tab},
      {GDK_KEY_ISO_Left_Tab, NamedKey::Tab},
      {GDK_KEY_KP_Tab, NamedKey::Tab},
      {GDK_KEY_space, NamedKey::Space},
      {GDK_KEY_KP_Space, NamedKey::Space},
      {GDK_KEY_BackSpace, NamedKey::Backspace},
      {GDK_KEY_Delete, NamedKey::Delete},
      {GDK_KEY_KP_Delete, NamedKey::Delete},
      {GDK_KEY_Left, NamedKey::Left},
      {GDK_KEY_KP_Left, NamedKey::Left},
      {GDK_KEY_Right, NamedKey::Right},
      {GDK_KEY_KP_Right, NamedKey::Right},
      {GDK_KEY_Up, NamedKey::Up},
      {GDK_KEY_KP_Up, NamedKey::Up},
      {GDK_KEY_Down, NamedKey::Down},
      {GDK_KEY_KP_Down, NamedKey::Down},
      {GDK_KEY_Home, NamedKey::Home},
      {GDK_KEY_KP_Home, NamedKey::Home},
      {GDK_KEY_End, NamedKey::End},
      {GDK_KEY_KP_End, NamedKey::End},
      {GDK_KEY_Page_Up, NamedKey::PageUp},
      {GDK_KEY_KP_Page_Up, NamedKey::PageUp},
      {GDK_KEY_Page_Down, NamedKey::PageDown},
      {GDK_KEY_KP_Page_Down, NamedKey::PageDown},
      {GDK_KEY_F2, NamedKey::F2},
      {GDK_KEY_Escape, NamedKey::Escape},
      {GDK_KEY_KP_F2, NamedKey::F2},
      {GDK_KEY_F10, NamedKey::F10},
      {GDK_KEY_Menu, NamedKey::Menu},
  }};
  for (const auto& [value, key] : kKeys) {
    if (value == keyval) return key;
  }
  return std::nullopt;
}

// Shift does not count, so Shift+A stays typed text.
bool shortcut_state(GdkModifierType state) {
  return (state & (GDK_CONTROL_MASK | GDK_SUPER_MASK | GDK_ALT_MASK)) != 0;
}

std::optional<event::Event> translate_key(guint keyval, GdkModifierType state, bool repeat) {
  const bool shortcut = shortcut_state(state);
  if (auto named = named_key_of(keyval)) {
    // A plain blank is typed text: the input method commits it.
    if (*named == NamedKey::Space && !shortcut) return std::nullopt;
    return repeat ? event::Event::key_repeat(*named) : event::Event::key(*named);
  }
  // Plain characters arrive as input-method commits, not here.
  if (!shortcut) return std::nullopt;
  // Shortcuts name the unshifted letter: Control+Shift+F arrives as "f" with Shift held.
  const gunichar c = gdk_keyval_to_unicode(gdk_keyval_to_lower(keyval));
  // A keyval with no Unicode value (0) or a non-printing one, such as Control+F5, yields no event.
  if (c == 0 || !g_unichar_isprint(c)) return std::nullopt;
  // A UTF-8 character takes at most 6 bytes, so 8 bytes always suffice.
  char utf8[8] = {};
  const int n = g_unichar_to_utf8(c, utf8);
  event::Event ev = event::Event::character(std::string(utf8, static_cast<std::size_t>(n)));
  // A repeat keeps the character payload and changes only the kind.
  if (repeat) ev.kind = event::EventKind::KeyRepeat;
  return ev;
}

std::optional<event::Event> translate_scroll(GdkScrollDirection direction, double dx, double dy,
                                             bool surface_units, GdkModifierType state) {
  // GDK counts down and right as positive; the toolkit's wheel counts them negative (the
  // content moves the other way than the wheel's delta).
  switch (direction) {
    // A discrete wheel step becomes a unit vector, replacing whatever deltas came with it.
    case GDK_SCROLL_UP:
      dx = 0.0, dy = -1.0;
      break;
    case GDK_SCROLL_DOWN:
      dx = 0.0, dy = 1.0;
      break;
    case GDK_SCROLL_LEFT:
      dx = -1.0, dy = 0.0;
      break;
    case GDK_SCROLL_RIGHT:
      dx = 1.0, dy = 0.0;
      break;
    case GDK_SCROLL_SMOOTH:
      break;
    default:
      return std::nullopt;
  }
  // Shift turns a vertical wheel sideways, as desktop programs do.
  if ((state & GDK_SHIFT_MASK) && dx == 0.0) std::swap(dx, dy);
  // Pixels apply only to smooth deltas in surface units; discrete steps always count in lines.
  // Example: GDK_SCROLL_DOWN gives wheel_lines(0,-1).
  if (direction == GDK_SCROLL_SMOOTH && surface_units) return event::Event::wheel_pixels(-dx, -dy);
  return event::Event::wheel_lines(static_cast<float>(-dx), static_cast<float>(-dy));
}

event::Event translate_commit(std::string_view text) {
  // Only an exact single blank counts; "  " or "a " stay characters.
  if (text == " ") return event::Event::key(NamedKey::Space);
  return event::Event::character(std::string(text));
}

}  // namespace zarn::ui::host
