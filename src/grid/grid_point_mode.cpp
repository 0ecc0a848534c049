/*
 * Decides when a formula edit is in point mode and writes the pressed cell or dragged range into
 * the editor as a reference. insert_point_reference starts a reference from a press. While the
 * press is held, extend_point_reference rewrites it as the range from its first cell. The editor's
 * end_point_drag ends the drag. The reference text, its first cell and the dragging flag all live
 * in the editor, so these functions only read and replace them.
 */
#include "grid/grid_point_mode.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "grid/grid_editor.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace {

constexpr std::string_view kReferenceLeaders = "%&(*+,-/:<=>^";

}  // namespace

bool point_mode_active(const GridView& grid) {
  if (!editor_holds_formula(grid)) return false;
  const CellEditor& editor = *grid.editor();
  if (editor.point_reference()) return true;
  const std::string& text = editor.text();
  const std::size_t caret = editor.caret_byte();
  if (caret == 0) return false;
  // The character before the caret must be a single byte found in kReferenceLeaders, so a
  // multibyte character there never counts. The caret == 0 check above means prev_boundary is only
  // asked about a positive offset.
  const std::size_t before = utf8::prev_boundary(text, caret);
  return caret - before == 1 && kReferenceLeaders.find(text[before]) != std::string_view::npos;
}

const PointReference* dragged_point_reference(const GridView& grid) {
  const CellEditor* editor = grid.editor();
  if (!editor || !editor->point_reference() || !editor->point_reference()->dragging) {
    return nullptr;
  }
  return &*editor->point_reference();
}

void insert_point_reference(GridView& grid, std::uint32_t col, std::uint32_t row) {
  CellEditor* editor = grid.editor();
  if (!editor) return;
  // Passing true as the dragging flag lets pointer_move extend this reference until pointer_up
  // calls end_point_drag.
  editor->put_point_reference(format_cell_address(col, row), {col, row}, true);
  grid.request_redraw();
}

void insert_point_reference_and_stop(GridView& grid, std::uint32_t col, std::uint32_t row) {
  insert_point_reference(grid, col, row);
  if (CellEditor* editor = grid.editor()) editor->end_point_drag();
}

void extend_point_reference(GridView& grid, std::uint32_t col, std::uint32_t row) {
  CellEditor* editor = grid.editor();
  if (!editor || !editor->point_reference()) return;
  const PointReference point = *editor->point_reference();
  const CellCoord first = point.first;
  std::string reference;
  // A drag that returns to its first cell writes a single address rather than a one-cell range.
  if (first == CellCoord{col, row}) {
    reference = format_cell_address(col, row);
  } else {
    // The corners are ordered with min and max, so dragging up or left still gives a top-left to
    // bottom-right range. For example, first (1,4) and pointer (3,2) format as (1,2):(3,4).
    reference = fmt::format(
        "{}:{}", format_cell_address(std::min(first.col, col), std::min(first.row, row)),
        format_cell_address(std::max(first.col, col), std::max(first.row, row)));
  }
  // The first cell stays the fixed corner, and the dragging flag is passed through unchanged.
  editor->put_point_reference(reference, first, point.dragging);
  grid.request_redraw();
}

}  // namespace quillo
