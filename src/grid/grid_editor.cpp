#include "grid/grid_editor.h"

#include <algorithm>

#include "runtime/ui/utf8.h"

namespace quillo {

namespace text_edit = zarn::ui::text_edit;
namespace utf8 = zarn::ui::utf8;

void begin_edit(GridView& grid, std::optional<std::string> text) {
  grid.editor.reset();
  std::string initial =
      text ? std::move(*text) : grid.cell_raw_input(grid.active_col, grid.active_row);
  const std::size_t end = initial.size();
  grid.editor = GridEditor{std::move(initial), text_edit::EditCore(end, end),
                           CellCoord{grid.active_col, grid.active_row}};
  grid.editor->core.clamp(grid.editor->text);
  grid.editor->core.set_flags(0);
  grid.point_ref_active = 0;
  grid.point_drag = false;
  grid.needs_redraw = true;
}

void begin_edit_if_idle(GridView& grid) {
  if (!grid.editor) begin_edit(grid);
}

void commit_editor(GridView& grid, std::vector<GridEdit>& edits) {
  if (!grid.editor) return;
  edits.push_back({grid.editor->cell.col, grid.editor->cell.row, std::move(grid.editor->text)});
  grid.editor.reset();
  grid.point_ref_active = 0;
  grid.point_drag = false;
  grid.needs_redraw = true;
}

void cancel_editor(GridView& grid) {
  grid.editor.reset();
  grid.point_ref_active = 0;
  grid.point_drag = false;
  grid.needs_redraw = true;
}

void clamp_editor_after_edit(GridView& grid, const text_edit::Edit& edit) {
  if (!grid.editor || edit.is_noop()) return;
  text_edit::apply_edit(grid.editor->text, edit);
  grid.editor->core.clamp(grid.editor->text);
}

void editor_insert_text(GridView& grid, std::string_view text) {
  if (!grid.editor) return;
  const text_edit::Edit edit = grid.editor->core.insert(grid.editor->text, text);
  clamp_editor_after_edit(grid, edit);
  grid.point_ref_active = 0;
  grid.needs_redraw = true;
}

void editor_insert_sanitised(GridView& grid, std::string_view text) {
  std::string flat(text);
  std::replace_if(
      flat.begin(), flat.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  editor_insert_text(grid, flat);
}

void editor_motion(GridView& grid, text_edit::Motion motion, bool extend) {
  if (!grid.editor) return;
  grid.editor->core.move(grid.editor->text, motion, extend);
  grid.point_ref_active = 0;
  grid.needs_redraw = true;
}

void set_editor_cursor(GridView& grid, std::size_t char_index, bool keep_anchor) {
  if (!grid.editor) return;
  const std::string& text = grid.editor->text;
  const std::size_t offset = utf8::byte_offset(text, std::min(char_index, utf8::char_count(text)));
  auto& core = grid.editor->core;
  if (keep_anchor) {
    core.set_caret(text, offset, true);
  } else {
    core.set_selection(text, offset, offset);
  }
  core.set_flags(0);
  grid.point_ref_active = 0;
  grid.needs_redraw = true;
}

void editor_select_all(GridView& grid) {
  if (!grid.editor) return;
  grid.editor->core.select_all(grid.editor->text);
  grid.editor->core.set_flags(0);
  grid.point_ref_active = 0;
  grid.needs_redraw = true;
}

std::optional<std::string> editor_selected_text(const GridView& grid) {
  if (!grid.editor) return std::nullopt;
  const std::string_view selected = grid.editor->core.selected_text(grid.editor->text);
  if (selected.empty()) return std::nullopt;
  return std::string(selected);
}

std::optional<std::string> editor_cut_selection(GridView& grid) {
  auto selected = editor_selected_text(grid);
  if (!selected) return std::nullopt;
  const text_edit::Edit edit = grid.editor->core.delete_backward(grid.editor->text, false);
  if (!edit.is_noop()) {
    clamp_editor_after_edit(grid, edit);
    grid.point_ref_active = 0;
    grid.needs_redraw = true;
  }
  return selected;
}

bool editor_holds_formula(const GridView& grid) {
  return grid.editor && grid.editor->text.starts_with('=');
}

std::string active_cell_text(const GridView& grid) {
  if (grid.editor && grid.editor->cell == CellCoord{grid.active_col, grid.active_row}) {
    return grid.editor->text;
  }
  return grid.cell_raw_input(grid.active_col, grid.active_row);
}

std::size_t editor_cursor_char_index(const GridView& grid) {
  if (!grid.editor) return 0;
  const std::string& text = grid.editor->text;
  return utf8::char_index(text, std::min(grid.editor->core.caret(), text.size()));
}

std::optional<std::size_t> editor_cursor_char_index_if_editing(const GridView& grid) {
  if (!grid.editor) return std::nullopt;
  return editor_cursor_char_index(grid);
}

std::optional<std::pair<std::size_t, std::size_t>> editor_selection_span(const GridView& grid) {
  if (!grid.editor) return std::nullopt;
  const auto [start, end] = grid.editor->core.selection_range();
  if (start == end) return std::nullopt;
  const std::string& text = grid.editor->text;
  return std::pair{utf8::char_index(text, start), utf8::char_index(text, end)};
}

std::optional<std::pair<std::size_t, std::size_t>> editor_selection_range(const GridView& grid) {
  if (!grid.editor) return std::nullopt;
  return editor_selection_span(grid);
}

std::optional<std::string> active_formula_body(const GridView& grid) {
  std::string text =
      grid.editor ? grid.editor->text : grid.cell_raw_input(grid.active_col, grid.active_row);
  if (!text.starts_with('=')) return std::nullopt;
  return text.substr(1);
}

}  // namespace quillo
