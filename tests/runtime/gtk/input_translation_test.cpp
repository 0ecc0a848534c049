// Keys and the wheel as the window host turns them into toolkit events. None of this needs a
// display: GDK's key tables work without one.
#include <gtest/gtest.h>

#include "runtime/gtk/gtk_keys.h"

namespace zarn::ui::host {
namespace {

using event::Event;
using event::NamedKey;

// Takes the key from an event's KeyEvent payload. std::get throws if the payload is some other
// kind, which fails the test instead of comparing wrong fields.
std::variant<event::NamedKeyCode, event::CharacterKey> key_of(const Event& ev) {
  return std::get<event::KeyEvent>(ev.payload).key;
}

TEST(KeyTranslation, NamedKeysShortcutsAndTypedText) {
  // A state with no modifier bits set.
  const auto none = static_cast<GdkModifierType>(0);
  struct Case {
    guint keyval;
    GdkModifierType state;
    std::optional<Event> expected;
  };
  // A case expecting nullopt means translate_key produces no event, so the key is left to the
  // input method's commits. This covers plain and shifted letters, a bare space, and a lone
  // modifier key even while Control is held.
  const Case cases[] = {
      {GDK_KEY_Return, none, Event::key(NamedKey::Enter)},
      {GDK_KEY_KP_Enter, none, Event::key(NamedKey::Enter)},
      {GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, Event::key(NamedKey::Tab)},
      {GDK_KEY_Escape, none, Event::key(NamedKey::Escape)},
      {GDK_KEY_F2, none, Event::key(NamedKey::F2)},
      // The context-menu keys: Menu, and F10 (with Shift, as the routing reads it).
      {GDK_KEY_Menu, none, Event::key(NamedKey::Menu)},
      {GDK_KEY_F10, GDK_SHIFT_MASK, Event::key(NamedKey::F10)},
      {GDK_KEY_KP_Page_Down, none, Event::key(NamedKey::PageDown)},
      {GDK_KEY_BackSpace, GDK_CONTROL_MASK, Event::key(NamedKey::Backspace)},
      // Shortcuts name the unshifted letter.
      {GDK_KEY_k, GDK_CONTROL_MASK, Event::character("k")},
      {GDK_KEY_F, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK),
       Event::character("f")},
      {GDK_KEY_v, GDK_SUPER_MASK, Event::character("v")},
      {GDK_KEY_space, GDK_CONTROL_MASK, Event::key(NamedKey::Space)},
      {GDK_KEY_q, GDK_ALT_MASK, Event::character("q")},
      // Plain typing belongs to the input method's commits.
      {GDK_KEY_a, none, std::nullopt},
      {GDK_KEY_A, GDK_SHIFT_MASK, std::nullopt},
      {GDK_KEY_space, none, std::nullopt},
      {GDK_KEY_Shift_L, GDK_CONTROL_MASK, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gdk_keyval_name(c.keyval));
    // A third argument of false asks for a first press; passing true below yields KeyRepeat
    // instead of KeyPress.
    const auto got = translate_key(c.keyval, c.state, false);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->kind, event::EventKind::KeyPress);
    // Only the kind and the key are compared, not the whole event.
    EXPECT_EQ(key_of(*got), key_of(*c.expected));
  }
  EXPECT_EQ(translate_key(GDK_KEY_Down, none, true)->kind, event::EventKind::KeyRepeat);

  // modifiers_of maps GDK's Control and Shift bits onto the matching Modifiers bits.
  EXPECT_EQ(modifiers_of(static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)).bits,
            event::Modifiers::kControl | event::Modifiers::kShift);
  // Super counts as the primary modifier. Alt sets alt but not primary.
  EXPECT_TRUE(modifiers_of(GDK_SUPER_MASK).primary());
  EXPECT_TRUE(modifiers_of(GDK_ALT_MASK).alt());
  EXPECT_FALSE(modifiers_of(GDK_ALT_MASK).primary());
  // Alt alone puts the key into shortcut handling; Shift alone does not.
  EXPECT_TRUE(shortcut_state(GDK_ALT_MASK));
  EXPECT_FALSE(shortcut_state(GDK_SHIFT_MASK));

  // Committed text becomes one character event however long it is, as with "=1+2". The one
  // exception is a single space, which becomes the named Space key, as Control+Space does above.
  EXPECT_EQ(key_of(translate_commit(" ")), key_of(Event::key(NamedKey::Space)));
  EXPECT_EQ(key_of(translate_commit("é")), key_of(Event::character("é")));
  EXPECT_EQ(key_of(translate_commit("=1+2")), key_of(Event::character("=1+2")));
}

// The toolkit's wheel counts a turn down (or right) as negative: the routing turns that into
// a scroll towards later rows (or columns). Shift turns a vertical wheel sideways.
TEST(ScrollTranslation, WheelStepsAndSmoothDeltas) {
  // A state with no modifier bits set.
  const auto none = static_cast<GdkModifierType>(0);
  struct Case {
    GdkScrollDirection direction;
    double dx, dy;
    bool pixels;
    GdkModifierType state;
    event::WheelMode mode;
    double want_x, want_y;
  };
  // Discrete steps give one line against the toolkit's sign: DOWN gives dy -1 and RIGHT gives dx
  // -1. Smooth deltas are negated, and the pixels flag chooses the Pixels mode. With Shift, the
  // vertical amount moves to x: a smooth (0, 7) comes out as (-7, 0).
  const Case cases[] = {
      {GDK_SCROLL_DOWN, 0, 0, false, none, event::WheelMode::Lines, 0, -1},
      {GDK_SCROLL_UP, 0, 0, false, none, event::WheelMode::Lines, 0, 1},
      {GDK_SCROLL_RIGHT, 0, 0, false, none, event::WheelMode::Lines, -1, 0},
      {GDK_SCROLL_LEFT, 0, 0, false, none, event::WheelMode::Lines, 1, 0},
      {GDK_SCROLL_DOWN, 0, 0, false, GDK_SHIFT_MASK, event::WheelMode::Lines, -1, 0},
      {GDK_SCROLL_UP, 0, 0, false, GDK_SHIFT_MASK, event::WheelMode::Lines, 1, 0},
      {GDK_SCROLL_SMOOTH, 0.5, 2.0, false, none, event::WheelMode::Lines, -0.5, -2.0},
      {GDK_SCROLL_SMOOTH, 3.0, -7.0, true, none, event::WheelMode::Pixels, -3.0, 7.0},
      {GDK_SCROLL_SMOOTH, 0.0, 7.0, true, GDK_SHIFT_MASK, event::WheelMode::Pixels, -7.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.direction << " " << c.dx << "," << c.dy);
    const auto ev = translate_scroll(c.direction, c.dx, c.dy, c.pixels, c.state);
    ASSERT_TRUE(ev.has_value());
    const auto& wheel = std::get<event::Wheel>(ev->payload);
    EXPECT_EQ(wheel.mode, c.mode);
    // Line deltas are floats, so the expected values are narrowed before the exact comparison;
    // pixel deltas are compared as doubles.
    if (c.mode == event::WheelMode::Lines) {
      EXPECT_EQ(wheel.line_dx, static_cast<float>(c.want_x));
      EXPECT_EQ(wheel.line_dy, static_cast<float>(c.want_y));
    } else {
      EXPECT_EQ(wheel.pixel_dx, c.want_x);
      EXPECT_EQ(wheel.pixel_dy, c.want_y);
    }
  }
}

}  // namespace
}  // namespace zarn::ui::host
