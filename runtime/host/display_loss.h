#pragma once
// The X server going away ends the program from inside the display library, which would
// otherwise exit at once with status 1 and drop what the last seconds typed. The handler set
// here runs the same drain as a close first (the save in flight, then one for what is not saved
// yet, for as long as a close waits) and then ends the process.

#include <functional>

namespace zarn::ui::host {

// `drain` runs on the UI thread inside the display library's error handler and must not touch
// the display. Answers whether the handler could be set (an X11 display); a later call
// replaces the drain, and an empty one leaves the display library's own handler in place.
bool on_display_loss(std::function<void()> drain);

}  // namespace zarn::ui::host
