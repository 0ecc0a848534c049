/*
 * Maps scene names to functions that stage a fresh application holding the sample workbook. Most
 * scenes wrap their grid or popup step in a small command function and hand it to QuilloApp::run
 * with the document, so the step takes the same command path as user input. The loading scene
 * calls set_loading directly. Some scenes follow their commands with direct calls such as
 * poke_status, refresh_after_change or the base widget's set_reduced_motion. choose_scene looks a
 * name up in kSceneNames and returns the function at the same index of a parallel table, or
 * scene_none.
 */
#include "app/screenshot_scenes.h"

#include <cstdint>
#include <string>
#include <utility>

#include "app/clipboard_commands.h"
#include "app/command_palette_commands.h"
#include "app/fill_commands.h"
#include "app/sample_workbook.h"
#include "app/tab_menu_commands.h"
#include "grid/grid_editor.h"
#include "grid/grid_point_mode.h"
#include "grid/grid_pointer.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/clipboard.h"

namespace quillo {

using zarn::ui::state::State;

namespace {

// A command that shows `status`, for the scenes that stage a message.
CommandOutcome show_status(CommandContext&, std::string status) {
  // The outcome only carries the text; nothing in the workbook or grid changes.
  return CommandOutcome::shown(std::move(status));
}

CommandOutcome open_toolbar_menu(CommandContext& context, ToolbarMenu menu) {
  context.popups.open_menu(menu);
  // The outcome asks for popup layout, so the newly opened menu is laid out and shown.
  return CommandOutcome{.layout = PopupLayout::OpenPopup};
}

CommandOutcome open_settings(CommandContext& context) {
  context.popups.open_settings();
  return CommandOutcome{.layout = PopupLayout::OpenPopup};
}

// The grid staged as the user's keys and pointer would leave it.
CommandOutcome begin_editing(CommandContext& context) {
  // Starts an edit of the selected cell only when no edit is already under way.
  begin_edit_if_idle(context.grid);
  return CommandOutcome::done();
}

CommandOutcome point_at_two_cells(CommandContext& context) {
  GridView& grid = context.grid;
  grid.select_cell(2, 9);  // C10
  begin_edit(grid, std::string("="));
  insert_point_reference_and_stop(grid, 1, 1);  // B2
  editor_insert_text(grid, "+");
  insert_point_reference_and_stop(grid, 2, 1);  // C2
  return CommandOutcome::done();
}

CommandOutcome select_range(CommandContext& context, std::uint32_t c0, std::uint32_t r0,
                            std::uint32_t c1, std::uint32_t r1) {
  context.grid.select_cell_range(c0, r0, c1, r1);
  return CommandOutcome::done();
}

CommandOutcome add_range(CommandContext& context, std::uint32_t c0, std::uint32_t r0,
                         std::uint32_t c1, std::uint32_t r1) {
  context.grid.add_selection_range(c0, r0, c1, r1);
  return CommandOutcome::done();
}

CommandOutcome select_cell(CommandContext& context, std::uint32_t col, std::uint32_t row) {
  context.grid.select_cell(col, row);
  return CommandOutcome::done();
}

CommandOutcome select_formula_text(CommandContext& context) {
  GridView& grid = context.grid;
  grid.select_cell(4, 1);  // E2
  begin_edit_if_idle(grid);
  set_editor_cursor(grid, 5, false);
  set_editor_cursor(grid, 10, true);
  return CommandOutcome::done();
}

// The fill handle of the selected rows of `col` dragged down to `last_row`.
CommandOutcome drag_fill(CommandContext& context, std::uint32_t col, std::uint32_t first_row,
                         std::uint32_t last_row, std::uint32_t to_row) {
  // Selects rows first_row..last_row of col and extends the fill to to_row. It returns
  // finish_fill_drag's outcome, so run sees the committed fill and its status.
  context.grid.select_cell_range(col, first_row, col, last_row);
  fill_selection_to(context.grid, col, to_row);
  return finish_fill_drag(context);
}

CommandOutcome scroll_grid(CommandContext& context, double dx, double dy) {
  // dx and dy are passed straight to the grid geometry; nothing here limits them.
  context.grid.geometry().scroll_by(dx, dy);
  return CommandOutcome::done();
}

}  // namespace

// What the scenes do to the sample workbook (Budget active, E2 selected). Each goes through the
// same operations a user's input would, so a scene shows what the program really does.
void scene_open_file_menu(QuilloApp& app, State& state) {
  // Each scene runs its step through app.run with the document, rather than changing the grid
  // directly.
  app.run(state.doc(), open_toolbar_menu, ToolbarMenu::File);
}
void scene_open_format_menu(QuilloApp& app, State& state) {
  app.run(state.doc(), open_toolbar_menu, ToolbarMenu::Format);
}
// At sizes where the toolbar does not collapse there is no More button to anchor this menu.
void scene_open_more_menu(QuilloApp& app, State& state) {
  app.run(state.doc(), open_toolbar_menu, ToolbarMenu::More);
}
void scene_open_document_settings(QuilloApp& app, State& state) {
  app.run(state.doc(), open_settings);
}
void scene_editing(QuilloApp& app, State& state) {
  // The sample starts with E2 selected, so this opens E2's editor.
  app.run(state.doc(), begin_editing);
}
void scene_point_mode(QuilloApp& app, State& state) {
  app.run(state.doc(), point_at_two_cells);
}
void scene_summary(QuilloApp& app, State& state) {
  app.run(state.doc(), select_range, 1, 1, 1, 5);  // B2:B6
  // Refreshes the status after the selection command, so it reflects B2:B6.
  app.poke_status();
}
void scene_multiselect(QuilloApp& app, State& state) {
  app.run(state.doc(), select_range, 1, 1, 1, 5);  // B2:B6
  // add_range keeps B2:B6 and adds E2:E7 as a second range of one multiselection.
  app.run(state.doc(), add_range, 4, 1, 4, 6);     // E2:E7
  app.poke_status();
}
void scene_tab_menu(QuilloApp& app, State& state) {
  app.run(state.doc(), open_tab_menu, 0);
}
void scene_formula_bar_selection(QuilloApp& app, State& state) {
  app.run(state.doc(), select_formula_text);
}
void scene_command_palette(QuilloApp& app, State& state) {
  app.run(state.doc(), open_command_palette);
}
void scene_fill_series(QuilloApp& app, State& state) {
  auto& doc = state.doc();
  // Same cells as the fill demo: headers on sheet row 15, seeds on rows 16 and 17 of columns B, C
  // and D.
  app.write_cell_inputs(doc, {{0, 14, "Fill demo"},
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
    // Each drag goes through run and extends to row index 20, which is sheet row 21. The drags run
    // in order B, C, D.
    app.run(doc, drag_fill, drag.col, drag.first_row, drag.last_row, 20);
  }
  // Leaves B16:B21, the filled count column, selected for the shot.
  app.run(doc, select_range, 1, 15, 1, 20);  // B16:B21
  app.refresh_after_change(doc);
}
void scene_scrollbars(QuilloApp& app, State& state) {
  app.run(state.doc(), scroll_grid, 540.0, 260.0);
}
void scene_paste_formula(QuilloApp& app, State& state) {
  auto& doc = state.doc();
  app.run(doc, select_cell, 4, 1);  // E2
  app.run(doc, copy_or_cut_selection, false);
  app.run(doc, select_cell, 5, 1);  // F2
  // The text that the copy placed on the clipboard is read back and passed to paste_clipboard as
  // its payload.
  app.run(doc, paste_clipboard, zarn::ui::text_selection::clipboard_read()->take());
  app.refresh_after_change(doc);
}
void scene_loading(QuilloApp& app, State&) {
  // Sets only the loading flag, with no command and no change to the workbook.
  app.set_loading(true);
}
void scene_error(QuilloApp& app, State& state) {
  app.run(state.doc(), show_status,
          std::string("Excel import failed: the workbook is password protected"));
  app.poke_status();
}
void scene_conflict(QuilloApp& app, State& state) {
  app.run(state.doc(), show_status,
          std::string("Budget was updated by a collaborator; showing the latest value"));
  app.poke_status();
}
void scene_reduced_motion(QuilloApp& app, State& state) {
  // The cast calls the Widget base's set_reduced_motion, even if QuilloApp declares a member with
  // the same name.
  static_cast<zarn::ui::widget::Widget&>(app).set_reduced_motion(true);
  app.run(state.doc(), show_status, std::string("Changes saved"));
  app.poke_status();
}
void scene_charts_and_comments(QuilloApp& app, State& state) {
  // One command adds both the two charts and the resolved comment thread, so the "charts" and
  // "comments" scenes are the same.
  app.run(state.doc(), add_sample_annotations);
  app.poke_status();
}
// Leaves the application exactly as the constructor's poll left it.
void scene_none(QuilloApp&, State&) {}

// The table is sized from kSceneNames, and entries must match names index by index. The last two
// entries both map "charts" and "comments" to the same scene.
Scene choose_scene(std::optional<std::string_view> name) {
  // Parallel to kSceneNames.
  static constexpr std::array<Scene, kSceneNames.size()> kScenes = {scene_open_file_menu,
                                                                    scene_open_format_menu,
                                                                    scene_open_more_menu,
                                                                    scene_open_document_settings,
                                                                    scene_editing,
                                                                    scene_point_mode,
                                                                    scene_summary,
                                                                    scene_multiselect,
                                                                    scene_tab_menu,
                                                                    scene_formula_bar_selection,
                                                                    scene_command_palette,
                                                                    scene_fill_series,
                                                                    scene_scrollbars,
                                                                    scene_paste_formula,
                                                                    scene_loading,
                                                                    scene_error,
                                                                    scene_conflict,
                                                                    scene_reduced_motion,
                                                                    scene_charts_and_comments,
                                                                    scene_charts_and_comments};
  // With no name, the sample workbook is shown untouched.
  if (!name) return scene_none;
  for (std::size_t i = 0; i < kSceneNames.size(); ++i) {
    // Exact, case-sensitive match: "Charts" or "file " falls through to scene_none.
    if (kSceneNames[i] == *name) return kScenes[i];
  }
  return scene_none;
}

}  // namespace quillo
