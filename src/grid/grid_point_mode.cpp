#include "grid/grid_point_mode.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "grid/grid_editor.h"
#include "runtime/ui/utf8.h"

namespace quillo {

namespace utf8 = zarn::ui::utf8;

namespace {

constexpr std::string_view kReferenceLeaders = "%&(*+,-/:<=>^";

// Cuts the editor text at character `start` and puts the caret there, so that what is
// inserted next replaces everything from the reference's start to the end.
void cut_at(GridEditor& editor, std::uint64_t start) {
  const std::size_t chars = utf8::char_count(editor.text);
  const std::size_t offset = utf8::byte_offset(
      editor.text, static_cast<std::size_t>(std::min<std::uint64_t>(start, chars)));
  editor.text.resize(offset);
  editor.core.set_selection(editor.text, offset, offset);
}

void insert_at_caret(GridView& grid, const std::string& reference) {
  GridEditor& editor = *grid.editor;
  clamp_editor_after_edit(grid, editor.core.insert(editor.text, reference));
}

}  // namespace

bool point_mode_active(const GridView& grid) {
  if (!editor_holds_formula(grid)) return false;
  if (grid.point_ref_active != 0) return true;
  const std::string& text = grid.editor->text;
  const std::size_t caret = std::min(grid.editor->core.caret(), text.size());
  if (caret == 0) return false;
  const std::size_t before = utf8::prev_boundary(text, caret);
  return caret - before == 1 && kReferenceLeaders.find(text[before]) != std::string_view::npos;
}

void insert_point_reference(GridView& grid, std::uint32_t col, std::uint32_t row) {
  if (!grid.editor) return;
  std::uint64_t start = 0;
  if (grid.point_ref_active == 0) {
    start = editor_cursor_char_index(grid);
  } else {
    start = grid.point_ref_start;
    cut_at(*grid.editor, start);
  }
  insert_at_caret(grid, format_cell_address(col, row));
  grid.point_ref_active = 1;
  grid.point_ref_start = start;
  grid.point_ref_cell = {col, row};
  grid.point_drag = true;
  grid.needs_redraw = true;
}

void insert_point_reference_and_stop(GridView& grid, std::uint32_t col, std::uint32_t row) {
  insert_point_reference(grid, col, row);
  grid.point_drag = false;
}

void extend_point_reference(GridView& grid, std::uint32_t col, std::uint32_t row) {
  const CellCoord first = grid.point_ref_cell;
  std::string reference;
  if (first == CellCoord{col, row}) {
    reference = format_cell_address(col, row);
  } else {
    reference = fmt::format(
        "{}:{}", format_cell_address(std::min(first.col, col), std::min(first.row, row)),
        format_cell_address(std::max(first.col, col), std::max(first.row, row)));
  }
  if (grid.editor) {
    cut_at(*grid.editor, grid.point_ref_start);
    insert_at_caret(grid, reference);
  }
  grid.needs_redraw = true;
}

}  // namespace quillo
