#pragma once
// Tests stop the clock that NOW and TODAY read at a serial of their choosing (none lets it run
// again), so that values read at different moments can be compared exactly.

#include <optional>

namespace quillo {

void set_clock_for_testing(std::optional<double> serial);

}  // namespace quillo
