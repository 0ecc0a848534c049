#pragma once
// The file chooser behind the toolkit's portal interface. A pick arrives on its own thread;
// the chooser itself must run on the UI thread, so the request is handed to the main loop and
// the pick thread waits for the answer. GTK uses the desktop portal where one is present.

#include <gtk/gtk.h>

#include <memory>
#include <mutex>
#include <vector>

#include "runtime/ui/portal.h"

namespace zarn::ui::host {

class NativeFileChooser final : public portal::FileChooser {
 public:
  explicit NativeFileChooser(GtkWindow* parent) : parent_(parent) {}
  portal::PickAnswer pick(const portal::PickRequest& request) override;
  // The window is going away: every pick still waiting answers as a cancel, and so does any
  // later one, so that no pick thread waits for a main loop that has ended.
  void close();

 private:
  GtkWindow* parent_;
  std::mutex mutex_;
  bool closed_ = false;
  std::vector<std::weak_ptr<struct PickCall>> waiting_;
};

}  // namespace zarn::ui::host
