#pragma once
// Losing the display (the X server or the Wayland compositor going away) ends the program from
// inside the display library, which would otherwise exit at once with status 1 and drop what
// the last seconds typed. What is set here notices the loss on every backend first, runs the
// same drain as a close (the save in flight, then one for what is not saved yet, for as long
// as a close waits) and then ends the process with status 0.

#include <functional>

namespace zarn::ui::host {

// `drain` runs on the UI thread, from the display library's error handler or the main loop,
// and must not touch the display. Answers whether the loss is watched (there is a display and
// a drain); a later call replaces the drain, and an empty one stops watching and leaves the
// display library's own handling in place.
bool on_display_loss(std::function<void()> drain);

}  // namespace zarn::ui::host
