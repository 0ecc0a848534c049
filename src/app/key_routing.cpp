// Keys: the palette or the open popup while one is open, else the shell's shortcuts, the tab
// menu's keys, the sheet keys, the clipboard and fill shortcuts, and everything else to the
// grid.

#include <utility>
#include <vector>

#include "app/app.h"
#include "app/clipboard_commands.h"
#include "app/command_palette_commands.h"
#include "app/fill_commands.h"
#include "app/menu_commands.h"
#include "app/sheet_commands.h"
#include "grid/grid_editor.h"
#include "grid/grid_keys.h"
#include "runtime/ui/clipboard.h"

namespace quillo {

namespace event = zarn::ui::event;
namespace clipboard = zarn::ui::text_selection;

namespace {

// The ASCII letter a character key produces, lower-cased; 0 for anything else.
char key_letter(const std::string& text) {
  // Only a one-byte string can qualify, so multi-byte UTF-8 text or longer text gives 0, and no
  // letter shortcut ever fires for it.
  if (text.size() != 1) return 0;
  const char c = text[0];
  if (c >= 'a' && c <= 'z') return c;
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return 0;
}

}  // namespace

// Routing order decides who wins a key: the palette, then an open popup, then shell shortcuts, the
// tab menu key, sheet stepping, edit shortcuts, and finally the grid. Only the grid's answer can
// return false.
bool QuilloApp::route_key(Document& doc, const event::Event& ev, event::Modifiers mods,
                          double scale) {
  // The event is dereferenced as a key event without a check, so callers must pass only key
  // events.
  const event::KeyEvent& key = *ev.as_key();
  if (palette_.is_open()) {
    palette_.handle_event(ev, mods, scale);
    // Every key counts as handled while the palette is open, even one it ignores, so nothing
    // behind the palette sees keys.
    apply(CommandOutcome::done());
    return true;
  }
  if (route_popup_key(doc, key, mods)) return true;
  // While an input method is composing, the key never counts as a shortcut or a sheet step.
  const bool clear = key.composing == 0;
  const std::string* text = key.character();
  const char letter = text != nullptr ? key_letter(*text) : 0;
  // Upper case is folded, so primary+Shift+F gives letter 'f' with shift set. Without Shift,
  // primary+F falls through to route_edit_shortcut, which rejects it, and it reaches the grid.
  const bool shortcut = clear && mods.primary() && letter != 0;
  const bool editing = grid_.editor() != nullptr;

  // These run only with no cell editor open. With an editor, g and k fall through to
  // route_edit_shortcut, which returns false for them, and then go to the grid.
  if (shortcut && !editing) {
    if (letter == 'g') {
      run(doc, focus_name_box);
      return true;
    }
    if (letter == 'f' && mods.shift()) {
      run(doc, toggle_formula_view);
      return true;
    }
    if (letter == 'k') {
      run(doc, open_command_palette);
      return true;
    }
  }
  if (opens_context_menu(key, mods)) {
    open_tab_menu_at_first_item(doc, static_cast<std::uint32_t>(projection_.active_sheet()));
    return true;
  }
  // Control+Page Up and Down step through the sheets, stopping at the first and the last.
  if (clear && mods.primary() && !editing &&
      (key.is(event::NamedKey::PageUp) || key.is(event::NamedKey::PageDown))) {
    const std::size_t active = projection_.active_sheet();
    const std::size_t count = projection_.sheet_names().size();
    const bool back = key.is(event::NamedKey::PageUp);
    // Example: with three sheets and the first active, PageUp switches nothing. The key is still
    // reported as handled, so the grid never scrolls on it.
    if (back ? active > 0 : active + 1 < count) {
      run(doc, switch_to_sheet, back ? active - 1 : active + 1);
    }
    return true;
  }
  if (shortcut && route_edit_shortcut(doc, letter)) return true;

  std::vector<GridEdit> edits;
  // The grid collects cell edits rather than writing them. They are written, and the outcome
  // applied, even when the grid did not take the key.
  const bool took = grid_key_press(grid_, ev, mods, edits);
  write_cell_inputs(doc, std::move(edits));
  apply(CommandOutcome::done());
  return took;
}

// Two letter tables apply, picked by whether a cell editor is open. Returning false sends the key
// on to the grid.
bool QuilloApp::route_edit_shortcut(Document& doc, char letter) {
  if (grid_.editor() == nullptr) {
    switch (letter) {
      case 'c':
      case 'x':
        run(doc, copy_or_cut_selection, letter == 'x');
        break;
      case 'v':
        // The flag tells start_paste whether the paste goes into the open editor (true) or into
        // the grid's selection (false).
        start_paste(doc, false);
        break;
      case 'a':
        // Primary+A selects the used range, not the whole grid.
        grid_.select_used_range();
        break;
      case 'd':
      case 'r':
        run(doc, letter == 'd' ? fill_down : fill_right);
        break;
      default:
        return false;
    }
    apply(CommandOutcome::done());
    return true;
  }
  switch (letter) {
    case 'a':
      editor_select_all(grid_);
      break;
    case 'c':
      // Nothing reaches the clipboard when the editor has no selected text.
      if (auto selected = editor_selected_text(grid_)) clipboard::clipboard_copy(*selected);
      break;
    case 'x':
      if (auto cut = editor_cut_selection(grid_)) clipboard::clipboard_copy(*cut);
      break;
    case 'v':
      start_paste(doc, true);
      break;
    default:
      return false;
  }
  // Editor changes don't go through a command, so the grid is asked to redraw here.
  grid_.request_redraw();
  apply(CommandOutcome::done());
  return true;
}

}  // namespace quillo
