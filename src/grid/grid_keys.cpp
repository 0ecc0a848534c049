/*
 * Turns a key press into grid actions. While the in-cell editor is open, editing_key inserts text,
 * moves the caret, deletes, commits or cancels; otherwise idle_key moves or extends the selection,
 * starts an edit, or queues clearing edits. Clearing appends GridEdit entries to the caller's
 * vector instead of writing cells, and commit_editor receives the same vector. grid_key_press
 * picks the path by whether grid.editor() is set and requests a redraw only for a consumed key.
 */
#include "grid/grid_keys.h"

#include "grid/grid_editor.h"

namespace quillo {

namespace event = zarn::ui::event;
using event::NamedKey;
using zarn::ui::text_edit::Motion;

namespace {

bool editing_key(GridView& grid, const event::KeyEvent& key, bool shift,
                 std::vector<GridEdit>& edits) {
  // A key carrying character text is typed into the editor before any named key is looked at.
  if (const std::string* text = key.character()) {
    editor_insert_text(grid, *text);
    return true;
  }
  switch (*key.named()) {
    case NamedKey::Enter:
      // The commit comes before the move so it applies to the cell being edited; the move never
      // extends the selection.
      commit_editor(grid, edits);
      grid.move_active_cell(0, 1, false);
      return true;
    case NamedKey::Tab:
      commit_editor(grid, edits);
      grid.move_active_cell(1, 0, false);
      return true;
    case NamedKey::Space:
      editor_insert_text(grid, " ");
      return true;
    case NamedKey::Left:
      editor_motion(grid, Motion::Left, shift);
      return true;
    case NamedKey::Right:
      editor_motion(grid, Motion::Right, shift);
      return true;
    case NamedKey::Home:
      editor_motion(grid, Motion::Home, shift);
      return true;
    case NamedKey::End:
      editor_motion(grid, Motion::End, shift);
      return true;
    case NamedKey::Backspace:
      // editor() is set on this path, because grid_key_press routes keys here only when it is.
      grid.editor()->delete_backward();
      return true;
    case NamedKey::Delete:
      grid.editor()->delete_forward();
      return true;
    case NamedKey::Escape:
      cancel_editor(grid);
      return true;
    default:
      // Unlisted named keys that carry text are typed; any other key is left unconsumed.
      if (key.text) {
        editor_insert_text(grid, *key.text);
        return true;
      }
      return false;
  }
}

bool idle_key(GridView& grid, const event::KeyEvent& key, event::Modifiers modifiers,
              std::vector<GridEdit>& edits) {
  const bool shift = modifiers.shift();
  if (const std::string* text = key.character()) {
    // A typed character opens the editor with that character as its first text.
    begin_edit(grid, *text);
    return true;
  }
  switch (*key.named()) {
    case NamedKey::Enter:
      // Shift reverses Enter and Tab without extending the selection, whereas Shift with the
      // arrows and page keys extends it.
      grid.move_active_cell(0, shift ? -1 : 1, false);
      return true;
    case NamedKey::Tab:
      grid.move_active_cell(shift ? -1 : 1, 0, false);
      return true;
    case NamedKey::Down:
      grid.move_active_cell(0, 1, shift);
      return true;
    case NamedKey::Up:
      grid.move_active_cell(0, -1, shift);
      return true;
    case NamedKey::Right:
      grid.move_active_cell(1, 0, shift);
      return true;
    case NamedKey::Left:
      grid.move_active_cell(-1, 0, shift);
      return true;
    case NamedKey::PageDown:
      // Page keys move by a fixed 12 rows.
      grid.move_active_cell(0, 12, shift);
      return true;
    case NamedKey::PageUp:
      grid.move_active_cell(0, -12, shift);
      return true;
    case NamedKey::Home: {
      GridSelection& selection = grid.selection();
      const CellCoord home{0, selection.active().row};
      // Extra ranges are dropped, then the range runs to column 0 of the active row; with Shift it
      // keeps the anchor, so the range stretches from the anchor to that first cell.
      selection.clear_extra_ranges();
      selection.set_range(shift ? selection.anchor() : home, home);
      grid.scroll_active_into_view();
      return true;
    }
    case NamedKey::Backspace:
    case NamedKey::Delete:
      // Each cell to clear gets an edit with empty text; the grid itself is left untouched here.
      for (const CellCoord& cell : cells_to_clear(grid)) edits.push_back({cell.col, cell.row, ""});
      return true;
    case NamedKey::F2:
      begin_edit(grid);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<CellCoord> cells_to_clear(const GridView& grid) {
  // When selected_cells gives nothing, the selection is too large to list and only cells holding
  // input are used.
  if (auto all = grid.selection().selected_cells()) return std::move(*all);
  return grid.selected_input_cells();
}

bool grid_key_press(GridView& grid, const event::Event& ev, event::Modifiers modifiers,
                    std::vector<GridEdit>& edits) {
  const event::KeyEvent* key = ev.as_key();
  // Keys with a nonzero composing state belong to an input method and are passed on.
  if (key == nullptr || key->composing != 0) return false;
  // A character with Control, Super or Alt held is a shortcut the grid does not know, never
  // text to type or begin an edit with.
  if (key->character() != nullptr && modifiers.command()) return false;
  const bool consumed = grid.editor() ? editing_key(grid, *key, modifiers.shift(), edits)
                                      : idle_key(grid, *key, modifiers, edits);
  // A redraw is requested only when the key was consumed.
  if (consumed) grid.request_redraw();
  return consumed;
}

}  // namespace quillo
