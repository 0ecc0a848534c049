#include "app/screenshot_scenes.h"

#include <cstdint>
#include <string>
#include <utility>

#include "app/clipboard_commands.h"
#include "app/command_palette_commands.h"
#include "app/fill_commands.h"
#include "app/tab_menu_commands.h"
#include "grid/grid_editor.h"
#include "grid/grid_point_mode.h"
#include "grid/grid_pointer.h"
#include "runtime/crdt/document.h"

namespace quillo {

using zarn::ui::state::State;

namespace {

// A command that shows `status`, for the scenes that stage a message.
CommandOutcome show_status(CommandContext&, std::string status) {
  return CommandOutcome::shown(std::move(status));
}

CommandOutcome open_toolbar_menu(CommandContext& context, ToolbarMenu menu) {
  context.popups.open_menu(menu);
  return CommandOutcome{.layout = PopupLayout::OpenPopup};
}

CommandOutcome open_settings(CommandContext& context) {
  context.popups.open_settings();
  return CommandOutcome{.layout = PopupLayout::OpenPopup};
}

}  // namespace

// What the scenes do to the sample workbook (Budget active, E2 selected). Each goes through the
// same operations a user's input would, so a scene shows what the program really does.
void scene_open_file_menu(QuilloApp& app, State& state) {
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
void scene_editing(QuilloApp& app, State&) {
  begin_edit_if_idle(app.grid);
}
void scene_point_mode(QuilloApp& app, State&) {
  GridView& grid = app.grid;
  grid.select_cell(2, 9);  // C10
  begin_edit(grid, std::string("="));
  insert_point_reference_and_stop(grid, 1, 1);  // B2
  editor_insert_text(grid, "+");
  insert_point_reference_and_stop(grid, 2, 1);  // C2
}
void scene_summary(QuilloApp& app, State&) {
  app.grid.select_cell_range(1, 1, 1, 5);  // B2:B6
  app.poke_status();
}
void scene_multiselect(QuilloApp& app, State&) {
  app.grid.select_cell_range(1, 1, 1, 5);    // B2:B6
  app.grid.add_selection_range(4, 1, 4, 6);  // E2:E7
  app.poke_status();
}
void scene_tab_menu(QuilloApp& app, State& state) {
  app.run(state.doc(), open_tab_menu, 0);
}
void scene_formula_bar_selection(QuilloApp& app, State&) {
  GridView& grid = app.grid;
  grid.select_cell(4, 1);  // E2
  begin_edit_if_idle(grid);
  set_editor_cursor(grid, 5, false);
  set_editor_cursor(grid, 10, true);
}
void scene_command_palette(QuilloApp& app, State& state) {
  app.run(state.doc(), open_command_palette);
}
void scene_fill_series(QuilloApp& app, State& state) {
  auto& doc = state.doc();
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
    app.grid.select_cell_range(drag.col, drag.first_row, drag.col, drag.last_row);
    fill_selection_to(app.grid, drag.col, 20);
    app.run(doc, finish_fill_drag);
  }
  app.grid.select_cell_range(1, 15, 1, 20);  // B16:B21
  app.refresh_after_change(doc);
}
void scene_scrollbars(QuilloApp& app, State&) {
  app.grid.geometry().scroll_by(540.0, 260.0);
}
void scene_paste_formula(QuilloApp& app, State& state) {
  auto& doc = state.doc();
  app.grid.select_cell(4, 1);  // E2
  app.run(doc, copy_or_cut_selection, false);
  app.grid.select_cell(5, 1);  // F2
  app.run(doc, paste_clipboard);
  app.refresh_after_change(doc);
}
void scene_loading(QuilloApp& app, State&) {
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
  static_cast<zarn::ui::widget::Widget&>(app).set_reduced_motion(true);
  app.run(state.doc(), show_status, std::string("Changes saved"));
  app.poke_status();
}
void scene_charts_and_comments(QuilloApp& app, State& state) {
  app.add_sample_annotations(state.doc());
}
void scene_none(QuilloApp&, State&) {}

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
  if (!name) return scene_none;
  for (std::size_t i = 0; i < kSceneNames.size(); ++i) {
    if (kSceneNames[i] == *name) return kScenes[i];
  }
  return scene_none;
}

}  // namespace quillo
