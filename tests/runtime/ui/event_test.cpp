/*
 * Checks how widgets read events. The constructors set a kind and a payload, and as_key, as_wheel
 * and as_button return that payload, or null for other kinds. Also checks that Modifiers maps bits
 * to shift and primary, and that clock::now reads an installed ManualClock only while a
 * ScopedClock is alive.
 */
#include "runtime/ui/event.h"

#include <gtest/gtest.h>

#include "runtime/ui/clock.h"

namespace zarn::ui::event {
namespace {

TEST(Event, KindsAndPayloadsAsWidgetsReadThem) {
  // Pins the numeric values of the event kinds and of NamedKey, so reordering their enumerators
  // fails here.
  EXPECT_EQ(static_cast<int>(Event::key(NamedKey::Escape).kind), 0);
  EXPECT_EQ(static_cast<int>(NamedKey::Escape), 42);
  EXPECT_TRUE(Event::key_repeat(NamedKey::Left).is_key());
  EXPECT_TRUE(Event::key(NamedKey::Escape).as_key()->is(NamedKey::Escape));
  EXPECT_EQ(*Event::character("g").as_key()->character(), "g");
  // The second argument marks the character as composing, and the key payload keeps that mark.
  EXPECT_EQ(Event::character("g", 1).as_key()->composing, 1);
  EXPECT_EQ(Event::pointer_move(1, 2).as_key(), nullptr);

  Event lines = Event::wheel_lines(0.0f, -1.5f);
  EXPECT_EQ(static_cast<int>(lines.kind), 17);
  EXPECT_EQ(lines.as_wheel()->mode, WheelMode::Lines);
  EXPECT_FLOAT_EQ(lines.as_wheel()->line_dy, -1.5f);
  Event pixels = Event::wheel_pixels(3.0, 40.0);
  EXPECT_EQ(pixels.as_wheel()->mode, WheelMode::Pixels);
  EXPECT_DOUBLE_EQ(pixels.as_wheel()->pixel_dy, 40.0);

  Event press = Event::press(Button::Secondary, 5, 6, 2);
  EXPECT_EQ(static_cast<int>(press.kind), 18);
  EXPECT_TRUE(press.is_press(Button::Secondary));
  EXPECT_FALSE(press.is_press(Button::Primary));
  EXPECT_EQ(press.as_button()->click_count, 2);
  EXPECT_FALSE(Event::release(Button::Secondary, 5, 6).is_press(Button::Secondary));
}

TEST(Modifiers, ControlAndSuperAreBothPrimary) {
  struct Case {
    std::uint32_t bits;
    bool shift, primary;
  };
  // Bit 2 reads as shift, and bits 5 and 11 each read as primary on their own. Combined with bit
  // 2, both flags hold.
  for (auto c : {Case{0, false, false}, Case{1u << 2, true, false}, Case{1u << 5, false, true},
                 Case{1u << 11, false, true}, Case{(1u << 2) | (1u << 11), true, true}}) {
    Modifiers m{c.bits};
    EXPECT_EQ(m.shift(), c.shift) << c.bits;
    EXPECT_EQ(m.primary(), c.primary) << c.bits;
  }
}

TEST(Clock, AnInstalledManualClockIsWhatWidgetsRead) {
  // The manual clock starts 5 s after the epoch and moves only when advanced, here by 349 ms.
  clock::ManualClock manual(clock::Instant{} + std::chrono::seconds(5));
  {
    clock::ScopedClock use(manual);
    EXPECT_EQ(clock::now(), manual.now());
    manual.advance(std::chrono::milliseconds(349));
    EXPECT_EQ(clock::now() - (clock::Instant{} + std::chrono::seconds(5)),
              std::chrono::milliseconds(349));
  }
  // Once the scope ends, now() no longer reads the manual clock.
  EXPECT_GT(clock::now(), manual.now());  // the steady clock is back
}

}  // namespace
}  // namespace zarn::ui::event
