// Presses counted into clicks as the window host counts them.
#include "runtime/host/click_counter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zarn::ui::host {
namespace {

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
    EXPECT_EQ(counter.press(series[i].button, series[i].x, 0.0, at), series[i].expected) << i;
  }
}

}  // namespace
}  // namespace zarn::ui::host
