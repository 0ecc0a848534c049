/*
 * Builds the accessibility tree for the worksheet: a Grid node whose children are one header row
 * followed by one Row node per window row, each holding one Cell node per window column.
 * access_window picks which columns and rows to describe. worksheet_access_node walks that window
 * and asks cell_access_value for each cell's text. Positions are one-based, while set sizes are
 * the sheet's used column and row counts, so a tool can place a cell in the whole sheet even
 * though only the window is listed.
 */
#include "shell/worksheet_access.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "model/cell_address.h"
#include "model/display_text.h"

namespace quillo {
namespace {

using zarn::ui::a11y::AccessNode;
using zarn::ui::a11y::Role;

// Window sizes handed to visible_window around the active cell when the viewport cannot give
// visible ranges.
constexpr std::uint32_t kFallbackColumns = 8;
constexpr std::uint32_t kFallbackRows = 24;

// Inclusive on all four edges: a range with first_col == last_col == 3 contains column 3.
bool within(const CellBounds& b, std::uint32_t col, std::uint32_t row) {
  return col >= b.first_col && col <= b.last_col && row >= b.first_row && row <= b.last_row;
}

// One header cell per window column, in the window's order. Position is col + 1, so column 0 is
// position 1, and set_size is the whole sheet's used column count, not the window's width.
AccessNode column_headers(const AccessWindow& window, std::uint32_t used_columns) {
  std::vector<AccessNode> headers;
  headers.reserve(window.columns.size());
  for (std::uint32_t col : window.columns) {
    const std::string letters = column_letters(col);
    AccessNode header(Role::Cell, fmt::format("Column {}", letters));
    header.value = letters;
    header.position = col + 1;
    header.set_size = used_columns;
    headers.push_back(std::move(header));
  }
  return AccessNode(Role::Row, "Column headers").with_children(std::move(headers));
}

}  // namespace

AccessWindow access_window(const GridView& grid) {
  const GridGeometry& g = grid.geometry();
  // A usable viewport decides the window; otherwise each axis is derived from the active cell's
  // index, that axis's used extent and the fallback size.
  if (g.viewport_is_usable()) return {g.visible_column_range(), g.visible_row_range()};
  const CellCoord active = grid.selection().active();
  return {visible_window(active.col, g.used_columns(), kFallbackColumns),
          visible_window(active.row, g.used_rows(), kFallbackRows)};
}

std::optional<std::string> cell_access_value(const GridView& grid, std::uint32_t col,
                                             std::uint32_t row) {
  const GridCells& cells = grid.cells();
  std::string raw = cells.cell_raw_input(col, row);
  std::string shown;
  // In formula view a non-empty raw input is shown as typed. Otherwise the computed value, if any,
  // is formatted with the cell's format bytes. A cell with neither leaves shown empty.
  if (grid.formula_view() && !raw.empty()) {
    shown = raw;
  } else if (const CellValue* value = cells.value(CellCoord{col, row})) {
    shown = format_cell_value(*value, cells.cell_format_bytes(col, row));
  }
  // A proxy keeps only the head of its text: a long cell costs no more than a short one.
  std::string text = raw.empty() || raw == shown
                         ? zarn::ui::a11y::bounded_access_text(shown)
                         : fmt::format("{} (input: {})", zarn::ui::a11y::bounded_access_text(shown),
                                       zarn::ui::a11y::bounded_access_text(raw));
  // An empty cell gives no value rather than an empty string. A non-empty raw input with an empty
  // shown text still gives text, such as " (input: =A1)".
  if (text.empty()) return std::nullopt;
  return text;
}

AccessNode worksheet_access_node(const GridView& grid, std::string name, bool busy,
                                 bool cell_focus) {
  const GridGeometry& g = grid.geometry();
  const GridSelection& selection = grid.selection();
  const CellCoord active = selection.active();
  const std::uint32_t used_columns = g.used_columns();
  const std::uint32_t used_rows = g.used_rows();

  AccessNode sheet(Role::Grid, std::move(name));
  // The description carries the full used size and the selection, because the children cover only
  // the window.
  sheet.description = fmt::format(
      "Worksheet; selected range {}; {} columns by {} rows; only the visible grid window is "
      "announced",
      selection.selection_text(), used_columns, used_rows);
  sheet.value = fmt::format("Active cell {}", format_cell_address(active.col, active.row));
  sheet.bounds = g.viewport();
  sheet.focusable = true;
  sheet.busy = busy;

  // Ranges are turned into bounds once, so each cell's test below is only a scan over this list.
  std::vector<CellBounds> selected;
  for (const auto& range : selection.grid_selection_ranges()) {
    selected.push_back(range_bounds(range));
  }
  auto is_selected = [&](std::uint32_t col, std::uint32_t row) {
    return std::ranges::any_of(selected, [&](const CellBounds& b) { return within(b, col, row); });
  };

  // One window drives both the header row and the cell rows, so headers and cells line up column
  // for column.
  const AccessWindow window = access_window(grid);
  std::vector<AccessNode> children;
  // One slot per window row, plus one for the header row.
  children.reserve(window.rows.size() + 1);
  children.push_back(column_headers(window, used_columns));
  // Row numbers in names are widened to 64 bits before adding one, so the largest uint32 row
  // cannot wrap to "Row 0".
  for (const auto& [row, row_rect] : g.cell_rects_fold(window.rows)) {
    AccessNode row_node(Role::Row, fmt::format("Row {}", static_cast<std::uint64_t>(row) + 1));
    row_node.bounds = row_rect;
    row_node.position = row + 1;
    row_node.set_size = used_rows;
    std::vector<AccessNode> cells;
    cells.reserve(window.columns.size());
    for (std::uint32_t col : window.columns) {
      AccessNode cell(Role::Cell, format_cell_address(col, row));
      cell.description = fmt::format("Column {}, row {}", column_letters(col),
                                     static_cast<std::uint64_t>(row) + 1);
      cell.bounds = g.cell_rect(col, row);
      cell.position = col + 1;
      cell.set_size = used_columns;
      // Only the active cell can be focused, and only when cell_focus is true; otherwise no cell
      // claims focus.
      cell.focused = cell_focus && col == active.col && row == active.row;
      cell.selected = is_selected(col, row);
      // Values are computed only for window cells, so the cost follows the window size, not the
      // sheet size.
      cell.value = cell_access_value(grid, col, row);
      // A row is marked selected when any of its window cells is; selected cells outside the
      // window do not count.
      row_node.selected = row_node.selected || cell.selected;
      cells.push_back(std::move(cell));
    }
    // Rows are appended after the header row, so child 0 is always the header row.
    children.push_back(std::move(row_node).with_children(std::move(cells)));
  }
  return std::move(sheet).with_children(std::move(children));
}

}  // namespace quillo
