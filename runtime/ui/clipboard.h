#pragma once
// Plain-text clipboard. The window host installs the system clipboard; without one (tests,
// screenshots) an in-memory clipboard stands in. Text coming from the clipboard is foreign
// input: it is repaired to UTF-8 and refused above kMaxClipboardBytes. Reading is
// asynchronous: another program's clipboard answers when it has sent everything, which may
// take any time (a large text, a slow owner, a loaded machine).

#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::ui::text_selection {

inline constexpr std::size_t kMaxClipboardBytes = 16 * 1024 * 1024;

// One read of the clipboard's text. Destroying it before the answer arrived cancels it.
class ClipboardRead {
 public:
  virtual ~ClipboardRead() = default;
  // Whether the answer is in (the text, or that there is none).
  virtual bool arrived() const = 0;
  // The answer once arrived: the bytes as the owner sent them, or none when the clipboard holds
  // no text or could not be read.
  virtual std::optional<std::string> take() = 0;
};

// A read whose answer is known at once.
std::unique_ptr<ClipboardRead> answered_read(std::optional<std::string> text);

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool set_text(std::string_view text) = 0;
  // Starts a read; a system clipboard answers in the main loop of the thread that called it.
  virtual std::unique_ptr<ClipboardRead> read_text() = 0;
};

// Thread-safe, for tests and headless runs; answers every read at once.
class MemoryClipboard final : public Clipboard {
 public:
  bool set_text(std::string_view text) override;
  std::unique_ptr<ClipboardRead> read_text() override;
  std::optional<std::string> text();
  void clear();

 private:
  std::mutex mutex_;
  std::optional<std::string> text_;
};

// Installs the process clipboard (null restores a fresh in-memory one); answers the previous.
std::shared_ptr<Clipboard> set_clipboard(std::shared_ptr<Clipboard> clipboard);
std::shared_ptr<Clipboard> current_clipboard();

// Puts text on the clipboard; answers whether the clipboard took it.
bool clipboard_copy(std::string_view text);
// Starts reading the installed clipboard's text.
std::unique_ptr<ClipboardRead> clipboard_read();
// What a read answered, for a paste into text being edited: repaired to UTF-8, or none when
// the clipboard was empty or unavailable; refused like a paste into cells when it is larger
// than kMaxClipboardBytes.
std::expected<std::optional<std::string>, std::string> paste_text_repaired(
    std::optional<std::string> text);
// What a read answered, for a paste into cells: none when the clipboard was empty or
// unavailable; a refusal (its reason) when it is larger than kMaxClipboardBytes (with its size
// and the limit), holds a NUL character, or is not valid UTF-8, since a paste would silently
// lose or garble part of it.
std::expected<std::optional<std::string>, std::string> paste_text_checked(
    std::optional<std::string> text);

}  // namespace zarn::ui::text_selection
