#pragma once
// Counts presses into clicks: a press of the same button near the previous one, within the
// desktop's double-click time, continues the series (2 for a double click, 3 for a triple).

#include <cstdint>

#include "runtime/ui/clock.h"
#include "runtime/ui/event.h"

namespace zarn::ui::host {

class ClickCounter {
 public:
  ClickCounter(clock::Duration interval, double distance)
      : interval_(interval), distance_(distance) {}

  std::uint8_t press(event::Button button, double x, double y, clock::Instant at);

 private:
  clock::Duration interval_;
  double distance_;
  std::uint8_t count_ = 0;
  event::Button button_ = event::Button::Primary;
  double x_ = 0.0, y_ = 0.0;
  clock::Instant at_{};
};

}  // namespace zarn::ui::host
