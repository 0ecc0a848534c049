#pragma once
// The system clipboard behind the toolkit's clipboard interface. Copying is synchronous.
// Pasting text another program owns waits for its answer by running the main loop for at most
// a second; while it waits, `busy` is set and the host leaves the widget alone.

#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <string_view>

#include "runtime/ui/clipboard.h"

namespace zarn::ui::host {

class GdkTextClipboard final : public text_selection::Clipboard {
 public:
  GdkTextClipboard(GdkClipboard* clipboard, bool* busy) : clipboard_(clipboard), busy_(busy) {}
  bool set_text(std::string_view text) override;
  std::optional<std::string> text() override;

 private:
  GdkClipboard* clipboard_;
  bool* busy_;
};

}  // namespace zarn::ui::host
