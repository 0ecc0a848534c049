#pragma once
// Plain-text clipboard. The window host installs the system clipboard; without one (tests,
// screenshots) an in-memory clipboard stands in. Text coming from the clipboard is foreign
// input: it is repaired to UTF-8 and refused above kMaxClipboardBytes.

#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::ui::text_selection {

inline constexpr std::size_t kMaxClipboardBytes = 16 * 1024 * 1024;

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool set_text(std::string_view text) = 0;
  virtual std::optional<std::string> text() = 0;
};

// Thread-safe, for tests and headless runs.
class MemoryClipboard final : public Clipboard {
 public:
  bool set_text(std::string_view text) override;
  std::optional<std::string> text() override;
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
// The clipboard's text, or none when it is empty, unavailable or too large.
std::optional<std::string> clipboard_paste();
// The clipboard's text for a paste into cells: none when it is empty or unavailable; a refusal
// (its reason) when it is larger than kMaxClipboardBytes (with its size and the limit), holds a
// NUL character, or is not valid UTF-8, since a paste would silently lose or garble part of it.
std::expected<std::optional<std::string>, std::string> clipboard_paste_checked();

}  // namespace zarn::ui::text_selection
