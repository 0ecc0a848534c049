/*
 * Turns caret and selection commands into Edit values against text the caller owns. EditCore keeps
 * only two byte offsets, snaps them to UTF-8 boundaries of the text passed in, and returns the
 * change for the caller to apply with apply_edit. Word motions count ASCII letters, digits,
 * underscore and any non-ASCII code point as word characters.
 */
#include "runtime/ui/text_edit.h"

#include <algorithm>

#include "runtime/text/utf8.h"

namespace zarn::ui::text_edit {
namespace {

bool is_word_char(std::string_view text, std::size_t offset) {
  const char32_t cp = utf8::decode_or_replacement(text, offset).code;
  if (cp >= 0x80) return true;  // letters of other scripts count as word characters
  return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
         cp == '_';
}

// Skips separators leftwards, then the word before them: from offset 5 in "foo  bar" it passes the
// two spaces to 3, then "foo" to 0.
std::size_t word_left(std::string_view text, std::size_t offset) {
  std::size_t i = offset;
  while (i > 0 && !is_word_char(text, utf8::prev_boundary(text, i))) {
    i = utf8::prev_boundary(text, i);
  }
  while (i > 0 && is_word_char(text, utf8::prev_boundary(text, i))) {
    i = utf8::prev_boundary(text, i);
  }
  return i;
}

std::size_t word_right(std::string_view text, std::size_t offset) {
  std::size_t i = offset;
  while (i < text.size() && !is_word_char(text, i)) i = utf8::next_boundary(text, i);
  while (i < text.size() && is_word_char(text, i)) i = utf8::next_boundary(text, i);
  return i;
}

}  // namespace

void apply_edit(std::string& text, const Edit& edit) {
  if (edit.is_noop()) return;
  // Out-of-range offsets are clamped and an end before start becomes an empty range, so the
  // replace stays inside the string.
  std::size_t start = std::min(edit.start, text.size());
  std::size_t end = std::clamp(edit.end, start, text.size());
  text.replace(start, end - start, edit.replacement);
}

std::pair<std::size_t, std::size_t> EditCore::selection_range() const {
  return {std::min(anchor_, caret_), std::max(anchor_, caret_)};
}

std::string_view EditCore::selected_text(std::string_view text) const {
  auto [start, end] = selection_range();
  start = std::min(start, text.size());
  end = std::min(end, text.size());
  return text.substr(start, end - start);
}

void EditCore::set_selection(std::string_view text, std::size_t anchor, std::size_t caret) {
  anchor_ = utf8::floor_boundary(text, anchor);
  caret_ = utf8::floor_boundary(text, caret);
}

void EditCore::set_caret(std::string_view text, std::size_t caret, bool extend) {
  caret_ = utf8::floor_boundary(text, caret);
  if (!extend) anchor_ = caret_;
}

void EditCore::clamp(std::string_view text) {
  set_selection(text, anchor_, caret_);
}

Edit EditCore::replace_range(std::size_t start, std::size_t end, std::string replacement) {
  // Both ends collapse after the inserted text, or at start for a deletion.
  anchor_ = caret_ = start + replacement.size();
  return Edit{start, end, std::move(replacement)};
}

Edit EditCore::insert(std::string_view text, std::string_view insert) {
  // The stored offsets are snapped to the given text before use, since that text may be shorter
  // than when they were set.
  clamp(text);
  auto [start, end] = selection_range();
  return replace_range(start, end, utf8::sanitize(insert));
}

Edit EditCore::delete_backward(std::string_view text, bool by_word) {
  clamp(text);
  auto [start, end] = selection_range();
  if (start != end) return replace_range(start, end, {});
  // At the start nothing precedes the caret, so an empty Edit is returned and the state is
  // unchanged.
  if (caret_ == 0) return {};
  std::size_t from = by_word ? word_left(text, caret_) : utf8::prev_boundary(text, caret_);
  return replace_range(from, caret_, {});
}

Edit EditCore::delete_forward(std::string_view text, bool by_word) {
  clamp(text);
  auto [start, end] = selection_range();
  if (start != end) return replace_range(start, end, {});
  if (caret_ >= text.size()) return {};
  std::size_t to = by_word ? word_right(text, caret_) : utf8::next_boundary(text, caret_);
  // Only text after the caret goes, so the caret keeps its offset and just the anchor collapses
  // onto it.
  Edit edit{caret_, to, {}};
  anchor_ = caret_;
  return edit;
}

void EditCore::move(std::string_view text, Motion motion, bool extend) {
  clamp(text);
  auto [start, end] = selection_range();
  std::size_t target = caret_;
  switch (motion) {
    case Motion::Left:
      // Without extend, an existing selection collapses to its left end instead of moving one
      // character.
      target = (!extend && start != end) ? start : utf8::prev_boundary(text, caret_);
      break;
    case Motion::Right:
      target = (!extend && start != end) ? end : utf8::next_boundary(text, caret_);
      break;
    case Motion::Home:
      target = 0;
      break;
    case Motion::End:
      target = text.size();
      break;
    case Motion::WordLeft:
      target = word_left(text, caret_);
      break;
    case Motion::WordRight:
      target = word_right(text, caret_);
      break;
  }
  caret_ = target;
  if (!extend) anchor_ = caret_;
}

}  // namespace zarn::ui::text_edit
