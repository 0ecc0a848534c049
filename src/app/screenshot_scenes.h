#pragma once
// The named scenes a screenshot can show, and what each does to a fresh application object
// that holds the sample workbook.

#include <array>
#include <optional>
#include <string_view>

#include "app/app.h"
#include "runtime/ui/state.h"

namespace quillo {

// In the order the launch configuration lists them.
inline constexpr std::array<std::string_view, 20> kSceneNames = {
    "file",           "format",     "more",          "docsettings",  "editing",
    "pointmode",      "summary",    "multiselect",   "tabmenu",      "fbarselect",
    "commandpalette", "fillseries", "scrollbars",    "pasteformula", "loading",
    "error",          "conflict",   "reducedmotion", "charts",       "comments"};

using Scene = void (*)(QuilloApp& app, zarn::ui::state::State& state);

void scene_open_file_menu(QuilloApp& app, zarn::ui::state::State& state);
void scene_open_format_menu(QuilloApp& app, zarn::ui::state::State& state);
void scene_open_more_menu(QuilloApp& app, zarn::ui::state::State& state);
void scene_open_document_settings(QuilloApp& app, zarn::ui::state::State& state);
void scene_editing(QuilloApp& app, zarn::ui::state::State& state);
void scene_point_mode(QuilloApp& app, zarn::ui::state::State& state);
void scene_summary(QuilloApp& app, zarn::ui::state::State& state);
void scene_multiselect(QuilloApp& app, zarn::ui::state::State& state);
void scene_tab_menu(QuilloApp& app, zarn::ui::state::State& state);
void scene_formula_bar_selection(QuilloApp& app, zarn::ui::state::State& state);
void scene_command_palette(QuilloApp& app, zarn::ui::state::State& state);
void scene_fill_series(QuilloApp& app, zarn::ui::state::State& state);
void scene_scrollbars(QuilloApp& app, zarn::ui::state::State& state);
void scene_paste_formula(QuilloApp& app, zarn::ui::state::State& state);
void scene_loading(QuilloApp& app, zarn::ui::state::State& state);
void scene_error(QuilloApp& app, zarn::ui::state::State& state);
void scene_conflict(QuilloApp& app, zarn::ui::state::State& state);
void scene_reduced_motion(QuilloApp& app, zarn::ui::state::State& state);
void scene_charts_and_comments(QuilloApp& app, zarn::ui::state::State& state);
void scene_none(QuilloApp& app, zarn::ui::state::State& state);

// The scene of that exact name; the empty scene for no name or an unknown one.
Scene choose_scene(std::optional<std::string_view> name);

}  // namespace quillo
