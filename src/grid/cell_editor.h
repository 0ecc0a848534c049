#pragma once
// The in-cell editor's state: the edited cell, the editor's own text, the toolkit's caret
// state over it, and, in point mode, the reference that point mode inserted last. Every edit
// goes through the edit core, so the caret and the selection always lie inside the text.
//
// The point reference lives and dies with the editor: closing the editor ends point mode,
// and so does any edit other than placing a reference.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/cell_address.h"
#include "runtime/ui/text_edit.h"

namespace quillo {

// The reference that point mode inserted last, while a press may still replace it.
struct PointReference {
  // Its characters in the editor text: [start, end).
  std::size_t start = 0;
  std::size_t end = 0;
  // The cell it was inserted for; dragging extends the reference from here.
  CellCoord first;
  // The press that inserted it is still held.
  bool dragging = false;
};

class CellEditor {
 public:
  // Opens on `cell` with `text`, the caret after it.
  CellEditor(CellCoord cell, std::string text);

  CellCoord cell() const { return cell_; }
  const std::string& text() const { return text_; }
  std::string take_text() && { return std::move(text_); }
  bool holds_formula() const { return text_.starts_with('='); }

  // Positions count characters, not bytes.
  std::size_t caret() const;
  std::optional<std::pair<std::size_t, std::size_t>> selection_span() const;
  // The caret position in bytes, for painting and point mode's look-behind.
  std::size_t caret_byte() const;
  std::optional<std::string> selected_text() const;

  // Edits. Each ends point mode.
  void insert(std::string_view text);
  void delete_backward();
  void delete_forward();
  void move(zarn::ui::text_edit::Motion motion, bool extend);
  // Moves the caret to `char_index` (held at the end), extending the selection if asked.
  void set_caret(std::size_t char_index, bool keep_anchor);
  void select_all();

  // Point mode.
  const std::optional<PointReference>& point_reference() const { return point_; }
  // Writes `reference` in place of the selection or, after an earlier one, in place of that
  // one alone; remembers it as pointing at `first`.
  void put_point_reference(std::string_view reference, CellCoord first, bool dragging);
  void end_point_drag();

 private:
  void apply(const zarn::ui::text_edit::Edit& edit);

  CellCoord cell_;
  std::string text_;
  zarn::ui::text_edit::EditCore core_;
  std::optional<PointReference> point_;
};

}  // namespace quillo
