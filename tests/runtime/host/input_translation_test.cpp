// Keys and clicks as the window host turns them into toolkit events. None of this needs a
// display: GDK's key tables work without one.
#include <gtest/gtest.h>

#include "runtime/host/click_counter.h"
#include "runtime/host/gtk_keys.h"

namespace zarn::ui::host {
namespace {

using event::Event;
using event::NamedKey;

// std::get throws if the payload is not a KeyEvent, which fails the test instead of comparing
// garbage.
std::variant<event::NamedKeyCode, event::CharacterKey> key_of(const Event& ev) {
  return std::get<event::KeyEvent>(ev.payload).key;
}

TEST(KeyTranslation, NamedKeysShortcutsAndTypedText) {
  // An empty modifier mask, for keys pressed alone.
  const auto none = static_cast<GdkModifierType>(0);
  struct Case {
    guint keyval;
    GdkModifierType state;
    std::optional<Event> expected;
  };
  // Keypad keys map to the same named keys as the main keys, and ISO_Left_Tab with Shift becomes
  // Tab. With Control and Shift, GDK_KEY_F yields "f". A bare modifier key such as Shift_L
  // produces no event.
  const Case cases[] = {
      {GDK_KEY_Return, none, Event::key(NamedKey::Enter)},
      {GDK_KEY_KP_Enter, none, Event::key(NamedKey::Enter)},
      {GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, Event::key(NamedKey::Tab)},
      {GDK_KEY_Escape, none, Event::key(NamedKey::Escape)},
      {GDK_KEY_F2, none, Event::key(NamedKey::F2)},
      {GDK_KEY_KP_Page_Down, none, Event::key(NamedKey::PageDown)},
      {GDK_KEY_BackSpace, GDK_CONTROL_MASK, Event::key(NamedKey::Backspace)},
      // Shortcuts name the unshifted letter.
      {GDK_KEY_k, GDK_CONTROL_MASK, Event::character("k")},
      {GDK_KEY_F, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK),
       Event::character("f")},
      {GDK_KEY_v, GDK_SUPER_MASK, Event::character("v")},
      {GDK_KEY_space, GDK_CONTROL_MASK, Event::key(NamedKey::Space)},
      // Plain typing belongs to the input method's commits.
      {GDK_KEY_a, none, std::nullopt},
      {GDK_KEY_A, GDK_SHIFT_MASK, std::nullopt},
      {GDK_KEY_space, none, std::nullopt},
      {GDK_KEY_Shift_L, GDK_CONTROL_MASK, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gdk_keyval_name(c.keyval));
    const auto got = translate_key(c.keyval, c.state, false);
    // ASSERT stops the case on a presence mismatch before the optional is dereferenced below.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->kind, event::EventKind::KeyPress);
    EXPECT_EQ(key_of(*got), key_of(*c.expected));
  }
  // The third argument marks an auto-repeat, which changes only the event kind to KeyRepeat.
  EXPECT_EQ(translate_key(GDK_KEY_Down, none, true)->kind, event::EventKind::KeyRepeat);

  EXPECT_EQ(modifiers_of(static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)).bits,
            event::Modifiers::kControl | event::Modifiers::kShift);
  // Super alone counts as the primary modifier.
  EXPECT_TRUE(modifiers_of(GDK_SUPER_MASK).primary());

  // A commit of a single space becomes the named Space key. Other text, including several
  // characters such as "=1+2", arrives as one character event and is not split.
  EXPECT_EQ(key_of(translate_commit(" ")), key_of(Event::key(NamedKey::Space)));
  EXPECT_EQ(key_of(translate_commit("é")), key_of(Event::character("é")));
  EXPECT_EQ(key_of(translate_commit("=1+2")), key_of(Event::character("=1+2")));
}

// Trace with a 400 ms window and a 5.0 distance: x 10 gives 1; x 12 after 200 ms is 2 px away,
// giving 2 and then 3. The fourth press stays at 3, so the count tops out there. A 401 ms gap
// gives 1, a jump to x 30 (18 px away) gives 1, and a change of button gives 1 and then 2.
TEST(ClickCounter, CountsPressesCloseInTimeAndPlace) {
  using namespace std::chrono_literals;
  const clock::Instant t0{};
  struct Press {
    event::Button button;
    double x;
    clock::Duration after;  // since the previous press
    std::uint8_t expected;
  };
  const Press series[] = {
      {event::Button::Primary, 10, 0ms, 1},     {event::Button::Primary, 12, 200ms, 2},
      {event::Button::Primary, 12, 200ms, 3},   {event::Button::Primary, 12, 200ms, 3},
      {event::Button::Primary, 12, 401ms, 1},    // too late
      {event::Button::Primary, 30, 100ms, 1},    // too far
      {event::Button::Secondary, 30, 100ms, 1},  // another button
      {event::Button::Secondary, 30, 100ms, 2},
  };
  ClickCounter counter(400ms, 5.0);
  clock::Instant at = t0;
  for (std::size_t i = 0; i < std::size(series); ++i) {
    at += series[i].after;
    // y is always 0, so only the x distance decides nearness here.
    EXPECT_EQ(counter.press(series[i].button, series[i].x, 0.0, at), series[i].expected) << i;
  }
}

}  // namespace
}  // namespace zarn::ui::host
