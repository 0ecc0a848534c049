#pragma once
// The window's drawing surface. It shows the frame loop's scenes as two render nodes: the last
// whole frame, kept as it was, and over it a patch of what the partial frames since then changed.
// GTK redraws only the nodes that differ from the frame before, so a frame that changes a small
// part of the window (the status pill's fade) costs only that part's pixels.

#include <gtk/gtk.h>

#include <functional>

#include "runtime/host/frame_driver.h"

namespace zarn::ui::host {

// A drawing area showing `driver`'s scenes; `drawn` is called after each snapshot. The driver
// outlives the area.
GtkWidget* scene_area_new(const FrameDriver& driver, std::function<void()> drawn);

}  // namespace zarn::ui::host
