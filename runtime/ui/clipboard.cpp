#include "runtime/ui/clipboard.h"

#include <fmt/format.h>

#include "runtime/text/utf8.h"

namespace zarn::ui::text_selection {
namespace {

std::mutex& slot_mutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<Clipboard>& slot() {
  static std::shared_ptr<Clipboard> clipboard = std::make_shared<MemoryClipboard>();
  return clipboard;
}

}  // namespace

bool MemoryClipboard::set_text(std::string_view text) {
  std::lock_guard lock(mutex_);
  text_ = std::string(text);
  return true;
}

std::optional<std::string> MemoryClipboard::text() {
  std::lock_guard lock(mutex_);
  return text_;
}

void MemoryClipboard::clear() {
  std::lock_guard lock(mutex_);
  text_.reset();
}

std::shared_ptr<Clipboard> set_clipboard(std::shared_ptr<Clipboard> clipboard) {
  if (!clipboard) clipboard = std::make_shared<MemoryClipboard>();
  std::lock_guard lock(slot_mutex());
  std::swap(slot(), clipboard);
  return clipboard;
}

std::shared_ptr<Clipboard> current_clipboard() {
  std::lock_guard lock(slot_mutex());
  return slot();
}

bool clipboard_copy(std::string_view text) {
  if (text.size() > kMaxClipboardBytes) return false;
  return current_clipboard()->set_text(utf8::sanitize(text));
}

std::expected<std::optional<std::string>, std::string> clipboard_paste_checked() {
  std::optional<std::string> text = current_clipboard()->text();
  if (!text) return std::nullopt;
  if (text->size() > kMaxClipboardBytes) {
    return std::unexpected(fmt::format("the clipboard holds {} bytes; a paste takes at most {}",
                                       text->size(), kMaxClipboardBytes));
  }
  if (text->find('\0') != std::string::npos) {
    return std::unexpected(std::string("the clipboard text contains a NUL character"));
  }
  if (utf8::sanitize(*text) != *text) {
    return std::unexpected(std::string("the clipboard text is not valid UTF-8"));
  }
  return text;
}

std::optional<std::string> clipboard_paste() {
  std::optional<std::string> text = current_clipboard()->text();
  if (!text || text->size() > kMaxClipboardBytes) return std::nullopt;
  return utf8::sanitize(*text);
}

}  // namespace zarn::ui::text_selection
