// Pointer input: the wheel, moves, releases, the tab menu on a secondary press, and a primary
// press handed to the first element under it, the grid last with double-click detection.

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "app/annotation_commands.h"
#include "app/app.h"
#include "app/fill_commands.h"
#include "app/menu_commands.h"
#include "app/sheet_commands.h"
#include "app/tab_menu_commands.h"
#include "grid/grid_editor.h"
#include "grid/grid_pointer.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace event = zarn::ui::event;

namespace {

// Logical units scrolled per wheel line; unlike pixel deltas, line steps are not divided by the
// display scale.
constexpr double kWheelLine = 48.0;
// Two primary presses on the same cell less than this many milliseconds apart make a double click.
constexpr std::int64_t kDoubleClickMs = 350;

// The first hit in list order whose rect contains the point, so where rects overlap the earlier
// entry wins; null when none does.
template <class Hit>
const Hit* first_containing(const std::vector<Hit>& hits, zarn::ui::Point p) {
  for (const Hit& hit : hits) {
    if (hit.rect.contains(p)) return &hit;
  }
  return nullptr;
}

}  // namespace

bool QuilloApp::route_wheel(const event::Wheel& wheel, double scale) {
  // Over the sheet tabs the wheel scrolls the tab strip, one tab a step.
  if (const zarn::ui::Point at{wheel.x / scale, wheel.y / scale};
      chrome_.rects().tab_band.contains(at) && !chrome_.rects().tabs_back.is_empty()) {
    // The tab test uses the point divided by the scale, and applies only while tabs_back is
    // non-empty. Both axes are summed into one turn: a line_dy of -1 gives -1, which scrolls the
    // tabs by +1.
    const double turn = wheel.mode == event::WheelMode::Pixels
                            ? wheel.pixel_dx + wheel.pixel_dy
                            : static_cast<double>(wheel.line_dx) + wheel.line_dy;
    if (!std::isfinite(turn) || turn == 0.0) return false;
    chrome_.scroll_tabs(turn < 0.0 ? 1 : -1);
    layout_toolbar();
    apply(CommandOutcome::done());
    return true;
  }
  double dx = 0.0, dy = 0.0;
  if (wheel.mode == event::WheelMode::Pixels) {
    // Scroll deltas take the wheel's opposite sign. Example: a line_dy of 2 gives dy = 2 * -48 =
    // -96.
    dx = -wheel.pixel_dx / scale;
    dy = -wheel.pixel_dy / scale;
  } else {
    dx = static_cast<double>(wheel.line_dx) * -kWheelLine;
    dy = static_cast<double>(wheel.line_dy) * -kWheelLine;
  }
  // A non-finite delta would leave the scroll offsets NaN for good.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  grid_.geometry().scroll_by(dx, dy);
  apply(CommandOutcome::done());
  return true;
}

bool QuilloApp::route_pointer_move() {
  // During a formula-bar text drag, each move sets the caret under the pointer with the extend
  // flag on, and the grid never sees the move.
  if (text_drag_) {
    set_editor_cursor(grid_, chrome_.formula_bar_caret_at(pointer_.x), true);
    apply(CommandOutcome::done());
    return true;
  }
  // Menus light the row under the pointer.
  if (popups_.open_menu() != ToolbarMenu::None || popups_.settings_open() || popups_.tab_menu()) {
    // A redraw is asked for whenever a popup is open, yet the move still goes on to the grid.
    apply(CommandOutcome::done());
  }
  if (!pointer_move(grid_, pointer_.x, pointer_.y)) return false;
  apply(CommandOutcome::done());
  return true;
}

bool QuilloApp::route_button(Document& doc, const event::PointerButton& button,
                             event::Modifiers mods) {
  // Any primary release ends the grid's pointer gesture, finishes any fill drag and ends a text
  // drag; releases of other buttons are left unhandled.
  if (button.released) {
    if (button.button != event::Button::Primary) return false;
    pointer_up(grid_);
    run(doc, finish_fill_drag);
    text_drag_ = false;
    apply(CommandOutcome::done());
    return true;
  }
  if (button.button == event::Button::Secondary) {
    // A secondary press outside the tab band, or in the band but on no tab, is left unhandled.
    if (!chrome_.rects().tab_band.contains(pointer_)) return false;
    const auto* tab = first_containing(chrome_.hits().sheet_tabs, pointer_);
    if (tab == nullptr) return false;
    run(doc, open_tab_menu, tab->sheet);
    return true;
  }
  if (button.button != event::Button::Primary) return false;
  return route_primary_press(doc, mods);
}

bool QuilloApp::route_primary_press(Document& doc, event::Modifiers mods) {
  bool handled = false;
  // When a popup takes the press, routing stops and handled carries the answer; otherwise the
  // press goes on to the chrome and the grid.
  if (route_popup_press(doc, handled)) return handled;
  return route_chrome_press(doc, mods);
}

// Steps for the open popups; answers true when routing ends here, with `handled` set.
bool QuilloApp::route_popup_press(Document& doc, bool& handled) {
  const ShellRects& rects = chrome_.rects();
  // While the palette is open it takes every press: a row is selected and activated, a press
  // inside the palette but on no row does nothing, and a press outside closes it.
  if (palette_.is_open()) {
    if (const auto row = palette_.row_at(pointer_)) {
      palette_.set_cursor(*row);
      palette_.activate_selected();
    } else if (!palette_.rect().contains(pointer_)) {
      palette_.close();
    }
    handled = true;
    apply(CommandOutcome::done());
    return true;
  }
  // Items are tested before the outside checks below, so a press on an item chooses it.
  if (const auto item = popup_item_at(pointer_)) {
    choose_popup_item(doc, *item);
    handled = true;
    return true;
  }
  // A press outside the tab menu or settings panel closes it; either way the press is consumed and
  // reaches nothing behind.
  if (popups_.tab_menu() || popups_.settings_open()) {
    const Rect& popup = popups_.tab_menu() ? rects.tab_menu : rects.settings;
    if (!popup.contains(pointer_)) {
      popups_.close_menus();
      layout_open_popup();
    }
    handled = true;
    apply(CommandOutcome::done());
    return true;
  }
  if (popups_.open_menu() != ToolbarMenu::None) {
    // The popup's padding belongs to the menu: nothing under it may take the press.
    if (rects.menu.contains(pointer_)) {
      handled = true;
      apply(CommandOutcome::done());
      return true;
    }
    // A press outside both the menu and the toolbar closes the menu and then falls through to the
    // chrome, so the same press also acts on what lies under it. A press on the toolbar leaves the
    // menu for the toolbar button to toggle or switch.
    if (!rects.toolbar.contains(pointer_)) {
      popups_.close_menus();
      layout_open_popup();
      apply(CommandOutcome::done());
    }
  }
  return false;
}

bool QuilloApp::route_chrome_press(Document& doc, event::Modifiers mods) {
  const ShellRects& rects = chrome_.rects();
  const ShellHits& hits = chrome_.hits();
  if (rects.toolbar.contains(pointer_)) {
    const auto* button = first_containing(hits.toolbar_buttons, pointer_);
    if (button == nullptr) return false;
    // Pressing the button of the menu already open closes it; any other menu button switches to
    // its own menu.
    if (button->menu != ToolbarMenu::None) {
      if (popups_.open_menu() == button->menu) {
        popups_.close_menus();
      } else {
        popups_.open_menu(button->menu);
      }
      layout_open_popup();
    } else if (button->command) {
      run(doc, run_menu_command, MenuCommand{*button->command, button->parameter});
    }
    apply(CommandOutcome::done());
    return true;
  }
  if (rects.name_box.contains(pointer_)) {
    run(doc, focus_name_box);
    return true;
  }
  if (rects.fx.contains(pointer_)) {
    begin_edit_if_idle(grid_);
    // The editor text is made to start with '=', and the caret goes to the end in characters, not
    // bytes. An empty cell becomes "=" with the caret at 1.
    if (!active_cell_text(grid_).starts_with('=')) {
      set_editor_cursor(grid_, 0, false);
      editor_insert_text(grid_, "=");
    }
    set_editor_cursor(grid_, utf8::char_count(active_cell_text(grid_)), false);
    status_.show("Editing formula");
    grid_.request_redraw();
    apply(CommandOutcome::done());
    return true;
  }
  if (rects.formula_text.contains(pointer_)) {
    begin_edit_if_idle(grid_);
    set_editor_cursor(grid_, chrome_.formula_bar_caret_at(pointer_.x), mods.shift());
    // Later moves extend the selection from here until the primary release clears the flag.
    text_drag_ = true;
    grid_.request_redraw();
    apply(CommandOutcome::done());
    return true;
  }
  if (rects.tab_band.contains(pointer_)) {
    // The plus button is tested first, then the scroll arrows, then the tabs; a press in the band
    // on none of them is left unhandled.
    if (rects.plus.contains(pointer_)) {
      run(doc, add_sheet);
    } else if (rects.tabs_back.contains(pointer_) || rects.tabs_forward.contains(pointer_)) {
      chrome_.scroll_tabs(rects.tabs_back.contains(pointer_) ? -1 : 1);
      layout_toolbar();
    } else if (const auto* tab = first_containing(hits.sheet_tabs, pointer_)) {
      run(doc, switch_to_sheet, tab->sheet);
    } else {
      return false;
    }
    apply(CommandOutcome::done());
    return true;
  }
  if (const auto* card = first_containing(hits.card_buttons, pointer_)) {
    const AnnotationCommand command = card->action;
    run(doc, handle_annotation_action, command);
    apply(CommandOutcome::done());
    return true;
  }
  return press_grid(doc, mods);
}

bool QuilloApp::press_grid(Document& doc, event::Modifiers mods) {
  const auto now = zarn::ui::clock::now();
  std::optional<CellCoord> hit;
  if (chrome_.rects().grid.contains(pointer_)) {
    // The hit stays empty outside the grid rect, so such a press can never pair into a double
    // click.
    hit = grid_.geometry().hit_test_cell(pointer_.x, pointer_.y);
  }
  // While the editor holds a formula, every press goes to pointer_down and no double click is
  // detected.
  if (!editor_holds_formula(grid_) && last_click_ && hit && *hit == last_click_->cell) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - last_click_->at).count();
    if (ms >= 0 && ms < kDoubleClickMs) {
      last_click_.reset();
      // What was typed is written before the cell opens afresh.
      if (grid_.editor() != nullptr && !commit_open_edit(doc)) {
        // When the open edit cannot be committed, the press ends here and the cell does not
        // reopen.
        apply(CommandOutcome::done());
        return true;
      }
      double_click_cell(grid_, pointer_.x, pointer_.y);
      apply(CommandOutcome::done());
      return true;
    }
  }
  std::vector<GridEdit> edits;
  // last_click_ changes only when pointer_down reports it took the press, but any edits it
  // produced are written either way. Example: presses at 100 ms and 400 ms on the same cell are
  // 300 ms apart, under 350, so the second opens the cell.
  if (pointer_down(grid_, mods.shift(), mods.primary(), edits, pointer_.x, pointer_.y)) {
    if (hit) {
      last_click_ = LastClick{now, *hit};
    } else {
      last_click_.reset();
    }
  }
  write_cell_inputs(doc, std::move(edits));
  apply(CommandOutcome::done());
  return true;
}

}  // namespace quillo
