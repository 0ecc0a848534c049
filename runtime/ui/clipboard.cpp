/*
 * Holds the process clipboard in one mutex-guarded slot that starts as an in-memory clipboard, and
 * routes copies and reads through whatever is installed. Copies are size-checked and repaired to
 * UTF-8 before set_text; reads hand back a ClipboardRead, whose answer the paste_text functions
 * then vet, strictly or by repair.
 */
#include "runtime/ui/clipboard.h"

#include <fmt/format.h>

#include <utility>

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

class AnsweredRead final : public ClipboardRead {
 public:
  explicit AnsweredRead(std::optional<std::string> text) : text_(std::move(text)) {}
  bool arrived() const override { return true; }
  // Hands the text over once; later takes answer none.
  std::optional<std::string> take() override { return std::exchange(text_, std::nullopt); }

 private:
  std::optional<std::string> text_;
};

}  // namespace

std::unique_ptr<ClipboardRead> answered_read(std::optional<std::string> text) {
  return std::make_unique<AnsweredRead>(std::move(text));
}

bool MemoryClipboard::set_text(std::string_view text) {
  std::lock_guard lock(mutex_);
  text_ = std::string(text);
  return true;
}

std::optional<std::string> MemoryClipboard::text() {
  std::lock_guard lock(mutex_);
  return text_;
}

std::unique_ptr<ClipboardRead> MemoryClipboard::read_text() {
  return answered_read(text());
}

void MemoryClipboard::clear() {
  std::lock_guard lock(mutex_);
  text_.reset();
}

std::shared_ptr<Clipboard> set_clipboard(std::shared_ptr<Clipboard> clipboard) {
  if (!clipboard) clipboard = std::make_shared<MemoryClipboard>();
  std::lock_guard lock(slot_mutex());
  // Swapping leaves the previous clipboard in `clipboard`, which is returned.
  std::swap(slot(), clipboard);
  return clipboard;
}

std::shared_ptr<Clipboard> current_clipboard() {
  std::lock_guard lock(slot_mutex());
  // Returns a copy of the pointer, so the caller's clipboard stays alive if another thread
  // installs a new one.
  return slot();
}

bool clipboard_copy(std::string_view text) {
  // Checked on the raw size, since repair never shrinks a text; an oversize text leaves the
  // clipboard untouched.
  if (text.size() > kMaxClipboardBytes) return false;
  return current_clipboard()->set_text(utf8::sanitize(text));
}

std::unique_ptr<ClipboardRead> clipboard_read() {
  return current_clipboard()->read_text();
}

namespace {

// A size as a person reads it: whole mebibytes, else tenths rounded up, so that a text just
// over the limit never reads as being at it.
std::string mebibytes(std::size_t bytes) {
  constexpr std::size_t kMib = std::size_t{1} << 20;
  // Rounds the remainder up in tenths: exactly 16 MiB gives 160 tenths, "16 MiB"; one byte more
  // gives 161, "16.1 MiB".
  const std::size_t tenths = bytes / kMib * 10 + ((bytes % kMib) * 10 + kMib - 1) / kMib;
  if (tenths % 10 == 0) return fmt::format("{} MiB", tenths / 10);
  return fmt::format("{}.{} MiB", tenths / 10, tenths % 10);
}

std::unexpected<std::string> too_large(std::size_t size) {
  return std::unexpected(fmt::format("the clipboard holds {}; a paste takes at most {}",
                                     mebibytes(size), mebibytes(kMaxClipboardBytes)));
}

}  // namespace

std::expected<std::optional<std::string>, std::string> paste_text_checked(
    std::optional<std::string> text) {
  // An empty clipboard is a value holding no text, not a refusal.
  if (!text) return std::nullopt;
  if (text->size() > kMaxClipboardBytes) return too_large(text->size());
  // Tested before the UTF-8 check, because NUL is valid UTF-8 and repair would keep it.
  if (text->find('\0') != std::string::npos) {
    return std::unexpected(std::string("the clipboard text contains a NUL character"));
  }
  // Repair changes the text exactly when some byte is malformed.
  if (utf8::sanitize(*text) != *text) {
    return std::unexpected(std::string("the clipboard text is not valid UTF-8"));
  }
  return text;
}

std::expected<std::optional<std::string>, std::string> paste_text_repaired(
    std::optional<std::string> text) {
  if (!text) return std::nullopt;
  if (text->size() > kMaxClipboardBytes) return too_large(text->size());
  return utf8::sanitize(*text);
}

}  // namespace zarn::ui::text_selection
