#pragma once
// The caret and selection of a single-line editor. The core does not own the text: each
// operation reads the text and answers an Edit (a byte range and its replacement) that the
// owner applies, or moves the caret. Offsets always lie on UTF-8 character boundaries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zarn::ui::text_edit {

// Replace bytes [start, end) with `replacement`. Both empty means "nothing to do".
struct Edit {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string replacement;

  bool is_noop() const { return start == end && replacement.empty(); }
  friend bool operator==(const Edit&, const Edit&) = default;
};

enum class Motion : std::uint8_t { Left, Right, Home, End, WordLeft, WordRight };

// Applies an edit to a text; offsets beyond the text are clamped.
void apply_edit(std::string& text, const Edit& edit);

class EditCore {
 public:
  EditCore() = default;
  EditCore(std::size_t anchor, std::size_t caret) : anchor_(anchor), caret_(caret) {}

  std::size_t anchor() const { return anchor_; }
  std::size_t caret() const { return caret_; }
  // Reserved state bits of the editor; owners reset them to 0 when they place the caret.
  std::uint8_t flags() const { return flags_; }
  void set_flags(std::uint8_t flags) { flags_ = flags; }

  // (min, max) of anchor and caret.
  std::pair<std::size_t, std::size_t> selection_range() const;
  bool has_selection() const { return anchor_ != caret_; }
  std::string_view selected_text(std::string_view text) const;

  // Places anchor and caret, snapped back to character boundaries of `text`.
  void set_selection(std::string_view text, std::size_t anchor, std::size_t caret);
  void set_caret(std::string_view text, std::size_t caret, bool extend);
  void select_all(std::string_view text) { set_selection(text, 0, text.size()); }
  // Snaps both offsets into `text` after the owner changed it.
  void clamp(std::string_view text);

  // Replaces the selection (or inserts at the caret) with `insert`, repaired to valid UTF-8.
  // Afterwards the caret sits after the inserted text, as it will be once the edit is applied.
  Edit insert(std::string_view text, std::string_view insert);
  // Deletes the selection, else the character (or, by_word, the word) before the caret.
  Edit delete_backward(std::string_view text, bool by_word);
  Edit delete_forward(std::string_view text, bool by_word);
  // Moves the caret; without extend a selection collapses towards the motion first.
  void move(std::string_view text, Motion motion, bool extend);

 private:
  Edit replace_range(std::size_t start, std::size_t end, std::string replacement);
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  std::uint8_t flags_ = 0;
};

}  // namespace zarn::ui::text_edit
