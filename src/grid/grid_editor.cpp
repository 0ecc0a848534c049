/*
 * Drives the grid's CellEditor through free functions. Those that change the editor or its text
 * request a redraw. Those that need an open editor do nothing, or answer none or zero, when it is
 * closed. Committing turns the closed editor's text into a GridEdit appended to the caller's list,
 * while cancelling drops it. Queries about the active cell fall back to its stored raw input when
 * nothing is being edited.
 */
#include "grid/grid_editor.h"

#include <algorithm>

namespace quillo {

namespace text_edit = zarn::ui::text_edit;

// A given text replaces the cell's input as the editor's starting text; without one the editor
// opens on what the cell holds.
void begin_edit(GridView& grid, std::optional<std::string> text) {
  const CellCoord active = grid.selection().active();
  grid.open_editor(text ? std::move(*text) : grid.cells().cell_raw_input(active.col, active.row));
  grid.request_redraw();
}

void begin_edit_if_idle(GridView& grid) {
  if (!grid.editor()) begin_edit(grid);
}

// Writes nothing when no editor was open. The edit is addressed to the editor's own cell, not to
// whatever cell is active now.
void commit_editor(GridView& grid, std::vector<GridEdit>& edits) {
  std::optional<CellEditor> editor = grid.close_editor();
  if (!editor) return;
  const CellCoord cell = editor->cell();
  edits.push_back({cell.col, cell.row, std::move(*editor).take_text()});
  grid.request_redraw();
}

// Requests a redraw even when no editor was open.
void cancel_editor(GridView& grid) {
  grid.close_editor();
  grid.request_redraw();
}

void editor_insert_text(GridView& grid, std::string_view text) {
  CellEditor* editor = grid.editor();
  if (!editor) return;
  editor->insert(text);
  grid.request_redraw();
}

// Replaces each line feed, carriage return and tab byte with one space, so "a\r\nb" is inserted as
// "a  b" with two spaces.
void editor_insert_sanitised(GridView& grid, std::string_view text) {
  std::string flat(text);
  std::replace_if(
      flat.begin(), flat.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  editor_insert_text(grid, flat);
}

void editor_motion(GridView& grid, text_edit::Motion motion, bool extend) {
  CellEditor* editor = grid.editor();
  if (!editor) return;
  editor->move(motion, extend);
  grid.request_redraw();
}

void set_editor_cursor(GridView& grid, std::size_t char_index, bool keep_anchor) {
  CellEditor* editor = grid.editor();
  if (!editor) return;
  editor->set_caret(char_index, keep_anchor);
  grid.request_redraw();
}

void editor_select_all(GridView& grid) {
  CellEditor* editor = grid.editor();
  if (!editor) return;
  editor->select_all();
  grid.request_redraw();
}

std::optional<std::string> editor_selected_text(const GridView& grid) {
  const CellEditor* editor = grid.editor();
  return editor ? editor->selected_text() : std::nullopt;
}

// Returns none and leaves the text alone when nothing is selected; otherwise it returns the
// removed text.
std::optional<std::string> editor_cut_selection(GridView& grid) {
  auto selected = editor_selected_text(grid);
  if (!selected) return std::nullopt;
  // A selection is never empty here, so deleting it always edits the text.
  grid.editor()->delete_backward();
  grid.request_redraw();
  return selected;
}

bool editor_holds_formula(const GridView& grid) {
  return grid.editor() && grid.editor()->holds_formula();
}

// The editor's text counts only while the editor is on the active cell; otherwise the stored input
// is shown.
std::string active_cell_text(const GridView& grid) {
  const CellCoord active = grid.selection().active();
  if (grid.editor() && grid.editor()->cell() == active) return grid.editor()->text();
  return grid.cells().cell_raw_input(active.col, active.row);
}

std::size_t editor_cursor_char_index(const GridView& grid) {
  return grid.editor() ? grid.editor()->caret() : 0;
}

std::optional<std::size_t> editor_cursor_char_index_if_editing(const GridView& grid) {
  if (!grid.editor()) return std::nullopt;
  return grid.editor()->caret();
}

std::optional<std::pair<std::size_t, std::size_t>> editor_selection_span(const GridView& grid) {
  if (!grid.editor()) return std::nullopt;
  return grid.editor()->selection_span();
}

// Gives the same answer as editor_selection_span.
std::optional<std::pair<std::size_t, std::size_t>> editor_selection_range(const GridView& grid) {
  return editor_selection_span(grid);
}

// Unlike active_cell_text, an open editor's text is used even when its cell is not the active one.
// Example: "=SUM(A1)" gives "SUM(A1)", and "12" gives none.
std::optional<std::string> active_formula_body(const GridView& grid) {
  const CellCoord active = grid.selection().active();
  std::string text =
      grid.editor() ? grid.editor()->text() : grid.cells().cell_raw_input(active.col, active.row);
  if (!text.starts_with('=')) return std::nullopt;
  return text.substr(1);
}

}  // namespace quillo
