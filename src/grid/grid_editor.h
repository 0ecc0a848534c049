#pragma once
// The in-cell editor as the grid drives it: opening on the active cell, committing, typing,
// caret motion and selection. The editor's own state is a CellEditor.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/grid_view.h"

namespace quillo {

// Opens the editor on the active cell with `text`, or with the cell's raw input.
void begin_edit(GridView& grid, std::optional<std::string> text = std::nullopt);
void begin_edit_if_idle(GridView& grid);
// Closes the editor and hands its text back as one cell write.
void commit_editor(GridView& grid, std::vector<GridEdit>& edits);
// Closes the editor without writing anything.
void cancel_editor(GridView& grid);

void editor_insert_text(GridView& grid, std::string_view text);
// Paste into the one-line editor: line breaks and tabs become blanks.
void editor_insert_sanitised(GridView& grid, std::string_view text);
void editor_motion(GridView& grid, zarn::ui::text_edit::Motion motion, bool extend);
void set_editor_cursor(GridView& grid, std::size_t char_index, bool keep_anchor);
void editor_select_all(GridView& grid);
std::optional<std::string> editor_selected_text(const GridView& grid);
std::optional<std::string> editor_cut_selection(GridView& grid);

bool editor_holds_formula(const GridView& grid);
std::string active_cell_text(const GridView& grid);
std::size_t editor_cursor_char_index(const GridView& grid);
std::optional<std::size_t> editor_cursor_char_index_if_editing(const GridView& grid);
std::optional<std::pair<std::size_t, std::size_t>> editor_selection_span(const GridView& grid);
std::optional<std::pair<std::size_t, std::size_t>> editor_selection_range(const GridView& grid);
// The formula being edited, or the active cell's formula, without its "=".
std::optional<std::string> active_formula_body(const GridView& grid);

}  // namespace quillo
