/*
 * Keeps the in-cell editor's text as bytes and gives positions to callers as characters,
 * converting through the UTF-8 helpers on each call. Every change goes through the toolkit's edit
 * core: it computes an edit, and apply writes that edit into the text and clamps the core back
 * inside it. Each editing method clears the point reference. Only put_point_reference sets it,
 * replacing the previously inserted reference when one is remembered.
 */
#include "grid/cell_editor.h"

#include <algorithm>

#include "runtime/text/utf8.h"

namespace quillo {

namespace text_edit = zarn::ui::text_edit;
namespace utf8 = zarn::utf8;

CellEditor::CellEditor(CellCoord cell, std::string text)
    : cell_(cell), text_(std::move(text)), core_(text_.size(), text_.size()) {
  core_.clamp(text_);
  core_.set_flags(0);
}

std::size_t CellEditor::caret_byte() const {
  // The min keeps a caret past the end from reaching the character conversion.
  return std::min(core_.caret(), text_.size());
}

std::size_t CellEditor::caret() const {
  return utf8::char_index(text_, caret_byte());
}

std::optional<std::pair<std::size_t, std::size_t>> CellEditor::selection_span() const {
  const auto [start, end] = core_.selection_range();
  if (start == end) return std::nullopt;
  return std::pair{utf8::char_index(text_, start), utf8::char_index(text_, end)};
}

std::optional<std::string> CellEditor::selected_text() const {
  const std::string_view selected = core_.selected_text(text_);
  if (selected.empty()) return std::nullopt;
  return std::string(selected);
}

void CellEditor::apply(const text_edit::Edit& edit) {
  // A no-op edit leaves the text and the core untouched.
  if (edit.is_noop()) return;
  text_edit::apply_edit(text_, edit);
  core_.clamp(text_);
}

void CellEditor::insert(std::string_view text) {
  apply(core_.insert(text_, text));
  point_.reset();
}

void CellEditor::delete_backward() {
  apply(core_.delete_backward(text_, false));
  point_.reset();
}

void CellEditor::delete_forward() {
  apply(core_.delete_forward(text_, false));
  point_.reset();
}

void CellEditor::move(text_edit::Motion motion, bool extend) {
  core_.move(text_, motion, extend);
  point_.reset();
}

void CellEditor::set_caret(std::size_t char_index, bool keep_anchor) {
  const std::size_t offset =
      utf8::byte_offset(text_, std::min(char_index, utf8::char_count(text_)));
  if (keep_anchor) {
    core_.set_caret(text_, offset, true);
  } else {
    core_.set_selection(text_, offset, offset);
  }
  core_.set_flags(0);
  point_.reset();
}

void CellEditor::select_all() {
  core_.select_all(text_);
  core_.set_flags(0);
  point_.reset();
}

void CellEditor::put_point_reference(std::string_view reference, CellCoord first, bool dragging) {
  if (point_) {
    // Only the earlier reference goes; whatever follows it (a closing parenthesis) stays.
    const std::size_t count = utf8::char_count(text_);
    // The remembered positions are characters; they are clamped to the current length before being
    // turned into bytes.
    const std::size_t from = utf8::byte_offset(text_, std::min(point_->start, count));
    const std::size_t to = utf8::byte_offset(text_, std::min(point_->end, count));
    core_.set_selection(text_, from, to);
  }
  core_.clamp(text_);
  // The start is read before the insert so that [start, caret()) covers exactly the new reference.
  // In "=SUM(" with the caret at 5, inserting "A1" records 5 to 7, and a later call replaces only
  // those characters.
  const std::size_t start = utf8::char_index(text_, core_.selection_range().first);
  apply(core_.insert(text_, reference));
  point_ = PointReference{start, caret(), first, dragging};
}

void CellEditor::end_point_drag() {
  if (point_) point_->dragging = false;
}

}  // namespace quillo
