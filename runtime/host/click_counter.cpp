#include "runtime/host/click_counter.h"

#include <cmath>

namespace zarn::ui::host {

std::uint8_t ClickCounter::press(event::Button button, double x, double y, clock::Instant at) {
  const bool continues = count_ > 0 && button == button_ && at - at_ <= interval_ &&
                         std::abs(x - x_) <= distance_ && std::abs(y - y_) <= distance_;
  // Stays at 3 and beyond as "triple": nothing reads further counts.
  count_ = continues ? static_cast<std::uint8_t>(count_ < 3 ? count_ + 1 : 3) : 1;
  button_ = button;
  x_ = x;
  y_ = y;
  at_ = at;
  return count_;
}

}  // namespace zarn::ui::host
