#pragma once
// The system clipboard behind the toolkit's clipboard interface. Copying is synchronous; another
// program's reads of our copy are served in the main loop without stopping it. A read
// of text another program owns is asynchronous and has no time limit: its answer arrives in
// the main loop whenever the owner has sent everything, and dropping the read cancels it.

#include <gdk/gdk.h>

#include <memory>
#include <string_view>

#include "runtime/ui/clipboard.h"

namespace zarn::ui::host {

class GdkTextClipboard final : public text_selection::Clipboard {
 public:
  explicit GdkTextClipboard(GdkClipboard* clipboard) : clipboard_(clipboard) {}
  bool set_text(std::string_view text) override;
  std::unique_ptr<text_selection::ClipboardRead> read_text() override;

 private:
  GdkClipboard* clipboard_;
};

}  // namespace zarn::ui::host
