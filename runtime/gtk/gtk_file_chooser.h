#pragma once
// The file chooser behind the toolkit's portal interface. A pick arrives on its own thread;
// the chooser itself must run on the UI thread, so the request is handed to the main loop and
// the pick thread waits for the answer. GTK uses the desktop portal where one is present.

#include <gtk/gtk.h>

#include "runtime/ui/portal.h"

namespace zarn::ui::host {

class NativeFileChooser final : public portal::FileChooser {
 public:
  explicit NativeFileChooser(GtkWindow* parent) : parent_(parent) {}
  portal::PickAnswer pick(const portal::PickRequest& request) override;

 private:
  GtkWindow* parent_;
};

}  // namespace zarn::ui::host
