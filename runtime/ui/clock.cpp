/*
 * Each thread starts on the steady clock; ScopedClock swaps the thread's clock pointer and
 * restores it on destruction.
 */
#include "runtime/ui/clock.h"

namespace zarn::ui::clock {
namespace {

const SteadyClock kSteady;
thread_local const Clock* installed = &kSteady;

}  // namespace

Instant now() {
  return installed->now();
}

ScopedClock::ScopedClock(const Clock& clock) : previous_(installed) {
  installed = &clock;
}

ScopedClock::~ScopedClock() {
  installed = previous_;
}

}  // namespace zarn::ui::clock
