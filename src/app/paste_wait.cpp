// A paste waits for the clipboard: another program may take any time to send its text, and
// the window goes on drawing meanwhile.

#include <optional>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/clipboard_commands.h"
#include "app/refusal.h"
#include "grid/grid_editor.h"

namespace quillo {

namespace clip = zarn::ui::text_selection;
namespace event = zarn::ui::event;

void QuilloApp::start_paste(Document& doc, bool into_editor) {
  pending_paste_ = PendingPaste{clip::clipboard_read(), into_editor};
  finish_paste(doc);
  if (!pending_paste_) return;
  pending_paste_->waited = true;
  apply(CommandOutcome::shown("Waiting for the clipboard… (Escape cancels)"));
}

void QuilloApp::finish_paste(Document& doc) {
  if (!pending_paste_ || !pending_paste_->read->arrived()) return;
  const PendingPaste paste = std::move(*std::exchange(pending_paste_, std::nullopt));
  std::optional<std::string> text = paste.read->take();
  if (!paste.into_editor) {
    run(doc, paste_clipboard, std::move(text));
    return;
  }
  // The editor the paste was meant for may have closed while the text was on its way.
  if (grid_.editor() == nullptr) return;
  auto repaired = clip::paste_text_repaired(std::move(text));
  if (repaired && *repaired) editor_insert_sanitised(grid_, **repaired);
  grid_.request_redraw();
  if (!repaired) {
    apply(CommandOutcome::shown(refusal_status("Paste", repaired.error())));
  } else if (paste.waited) {
    // The status said it was waiting; it now says how the wait ended.
    apply(CommandOutcome::shown(*repaired ? "Pasted" : "Clipboard is empty"));
  } else {
    apply(CommandOutcome::done());
  }
}

bool QuilloApp::cancel_paste(const event::Event& ev) {
  const auto* button = ev.as_button();
  const bool press = ev.is_key() || (button != nullptr && !button->released);
  if (!pending_paste_ || !press) return false;
  pending_paste_.reset();
  apply(CommandOutcome::shown("Paste cancelled"));
  const auto* key = ev.as_key();
  return key != nullptr && key->composing == 0 && key->is(event::NamedKey::Escape);
}

}  // namespace quillo
