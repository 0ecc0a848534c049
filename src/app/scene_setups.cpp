// The states the screenshot scenes put the sample workbook in. Each goes through the same
// operations a user's input would, so a scene shows what the program really does.

#include "app/app.h"
#include "app/clipboard_commands.h"
#include "app/fill_commands.h"
#include "grid/grid_editor.h"
#include "grid/grid_point_mode.h"
#include "grid/grid_pointer.h"

namespace quillo {

// Sets the flag and requests a redraw, so the next frame shows the loading state even when nothing
// else has changed.
void QuilloApp::set_loading(bool loading) {
  loading_ = loading;
  redraw_requested_ = true;
}

void QuilloApp::scene_begin_edit() {
  begin_edit_if_idle(grid);
}

// Leaves C10's editor holding "=B2+C2": the text starts as "=", then pointing at B2, typing "+"
// and pointing at C2 each add to it.
void QuilloApp::scene_point_mode_setup() {
  grid.select_cell(2, 9);  // C10
  begin_edit(grid, std::string("="));
  insert_point_reference_and_stop(grid, 1, 1);  // B2
  editor_insert_text(grid, "+");
  insert_point_reference_and_stop(grid, 2, 1);  // C2
}

void QuilloApp::scene_summary_setup() {
  grid.select_cell_range(1, 1, 1, 5);  // B2:B6
  poke_status();
}

void QuilloApp::scene_multiselect_setup() {
  grid.select_cell_range(1, 1, 1, 5);    // B2:B6
  grid.add_selection_range(4, 1, 4, 6);  // E2:E7
  poke_status();
}

void QuilloApp::scene_tab_menu_setup() {
  open_tab_menu(0);
}

void QuilloApp::scene_formula_bar_selection_setup() {
  grid.select_cell(4, 1);  // E2
  begin_edit_if_idle(grid);
  // The first call puts the cursor at offset 5 of E2's input. The second passes true, which leaves
  // offsets 5 to 10 selected in the formula bar.
  set_editor_cursor(grid, 5, false);
  set_editor_cursor(grid, 10, true);
}

void QuilloApp::scene_command_palette_setup(Document& doc) {
  open_command_palette(doc);
}

void QuilloApp::scene_fill_series_setup(Document& doc) {
  // Indices are zero-based, so row 14 is sheet row 15, which holds the headers. Rows 15 and 16 are
  // sheet rows 16 and 17, which hold the seeds: two numbers in B, and one seed each in C and D.
  write_cell_inputs(doc, {{0, 14, "Fill demo"},
                          {1, 14, "Count"},
                          {2, 14, "Weekday"},
                          {3, 14, "Task"},
                          {1, 15, "1"},
                          {1, 16, "2"},
                          {2, 15, "Mon"},
                          {3, 15, "Task 1"}});
  struct Drag {
    std::uint32_t col, first_row, last_row;
  };
  // B16:B17, C16 and D16, each dragged down to row 21.
  for (const Drag& drag : {Drag{1, 15, 16}, Drag{2, 15, 15}, Drag{3, 15, 15}}) {
    grid.select_cell_range(drag.col, drag.first_row, drag.col, drag.last_row);
    // Extends each drag to row index 20, which is sheet row 21. finish_fill_drag then commits the
    // fill through run, as releasing the handle would.
    fill_selection_to(grid, drag.col, 20);
    run(doc, finish_fill_drag);
  }
  // Leaves the filled count column selected. The refresh then brings the views up to date with the
  // written cells.
  grid.select_cell_range(1, 15, 1, 20);  // B16:B21
  refresh_after_change(doc);
}

void QuilloApp::scene_scrollbars_setup() {
  // Scrolls by 540 horizontally and 260 vertically, so both scrollbars are away from their start.
  grid.geometry().scroll_by(540.0, 260.0);
}

void QuilloApp::scene_paste_formula_setup(Document& doc) {
  grid.select_cell(4, 1);  // E2
  // false asks for a copy rather than a cut, so E2 keeps its content while F2 receives the paste.
  run(doc, copy_or_cut_selection, false);
  grid.select_cell(5, 1);  // F2
  run(doc, paste_clipboard);
  refresh_after_change(doc);
}

void QuilloApp::scene_import_error_setup() {
  status_.show("Excel import failed: the workbook is password protected");
  poke_status();
}

void QuilloApp::scene_conflict_setup() {
  status_.show("Budget was updated by a collaborator; showing the latest value");
  poke_status();
}

void QuilloApp::scene_reduced_motion_setup() {
  set_reduced_motion(true);
  status_.show("Changes saved");
  poke_status();
}

}  // namespace quillo
