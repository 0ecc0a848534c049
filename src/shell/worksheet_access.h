#pragma once
// The worksheet as assistive tools read it: its column headers, rows and cells. Only the grid
// window on screen is described (or a small window around the active cell before the grid
// has a usable viewport), so the cost never grows with the sheet.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grid/grid_view.h"
#include "runtime/ui/a11y.h"

namespace quillo {

// The columns and rows the worksheet node describes.
struct AccessWindow {
  std::vector<std::uint32_t> columns;
  std::vector<std::uint32_t> rows;
};

// The visible ranges while the viewport is usable, else at most 8 columns and 24 rows around
// the active cell.
AccessWindow access_window(const GridView& grid);

// A cell's accessible value: the shown text, followed by " (input: {raw})" when the input
// differs from it; none when that is empty.
std::optional<std::string> cell_access_value(const GridView& grid, std::uint32_t col,
                                             std::uint32_t row);

// The worksheet node named `name`, busy while the workbook is loading. Its active cell is
// focused unless `cell_focus` is false (a popup or editor over the grid holds the focus).
zarn::ui::a11y::AccessNode worksheet_access_node(const GridView& grid, std::string name, bool busy,
                                                 bool cell_focus = true);

}  // namespace quillo
