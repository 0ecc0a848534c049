#include "app/screenshot_scenes.h"

#include "runtime/crdt/document.h"

namespace quillo {

using zarn::ui::state::State;

void scene_open_file_menu(QuilloApp& app, State&) {
  app.popups().open_menu(ToolbarMenu::File);
  app.layout_open_popup();
}
void scene_open_format_menu(QuilloApp& app, State&) {
  app.popups().open_menu(ToolbarMenu::Format);
  app.layout_open_popup();
}
// At sizes where the toolbar does not collapse there is no More button to anchor this menu.
void scene_open_more_menu(QuilloApp& app, State&) {
  app.popups().open_menu(ToolbarMenu::More);
  app.layout_open_popup();
}
void scene_open_document_settings(QuilloApp& app, State&) {
  app.popups().open_settings();
  app.layout_open_popup();
}
void scene_editing(QuilloApp& app, State&) {
  app.scene_begin_edit();
}
void scene_point_mode(QuilloApp& app, State&) {
  app.scene_point_mode_setup();
}
void scene_summary(QuilloApp& app, State&) {
  app.scene_summary_setup();
}
void scene_multiselect(QuilloApp& app, State&) {
  app.scene_multiselect_setup();
}
void scene_tab_menu(QuilloApp& app, State&) {
  app.scene_tab_menu_setup();
}
void scene_formula_bar_selection(QuilloApp& app, State&) {
  app.scene_formula_bar_selection_setup();
}
void scene_command_palette(QuilloApp& app, State& state) {
  app.scene_command_palette_setup(state.doc());
}
void scene_fill_series(QuilloApp& app, State& state) {
  app.scene_fill_series_setup(state.doc());
}
void scene_scrollbars(QuilloApp& app, State&) {
  app.scene_scrollbars_setup();
}
void scene_paste_formula(QuilloApp& app, State& state) {
  app.scene_paste_formula_setup(state.doc());
}
void scene_loading(QuilloApp& app, State&) {
  app.set_loading(true);
}
void scene_error(QuilloApp& app, State&) {
  app.scene_import_error_setup();
}
void scene_conflict(QuilloApp& app, State&) {
  app.scene_conflict_setup();
}
void scene_reduced_motion(QuilloApp& app, State&) {
  app.scene_reduced_motion_setup();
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
