#include <algorithm>

#include "grid/grid_view.h"

namespace quillo {

bool GridView::grow_extent(std::uint64_t columns, std::uint64_t rows) {
  const auto new_columns = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(used_columns, columns), kGridColumns));
  const auto new_rows = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::max<std::uint64_t>(used_rows, rows), kGridRows));
  if (new_columns == used_columns && new_rows == used_rows) return false;
  used_columns = new_columns;
  used_rows = new_rows;
  relayout_grid();
  return true;
}

bool GridView::grow_extent_to_cell(std::uint32_t col, std::uint32_t row) {
  return grow_extent(std::uint64_t{col} + 4, std::uint64_t{row} + 8);
}

void GridView::set_sheet_data(CellMap<std::string> raw, FormatMap fmts, CellMap<CellValue> vals) {
  std::uint64_t columns = used_columns, rows = used_rows;
  for (const auto& entry : raw) {
    columns = std::max(columns, std::uint64_t{entry.first.col} + 4);
    rows = std::max(rows, std::uint64_t{entry.first.row} + 8);
  }
  raw_inputs = std::move(raw);
  formats = std::move(fmts);
  values = std::move(vals);
  grow_extent(columns, rows);
  layout_dirty = true;
  needs_redraw = true;
}

std::string GridView::cell_raw_input(std::uint32_t col, std::uint32_t row) const {
  auto it = raw_inputs.find(CellCoord{col, row});
  return it == raw_inputs.end() ? std::string() : it->second;
}

CellValue GridView::cell_display_value(std::uint32_t col, std::uint32_t row) const {
  auto it = values.find(CellCoord{col, row});
  return it == values.end() ? CellValue() : it->second;
}

NumberFormat GridView::cell_format_bytes(std::uint32_t col, std::uint32_t row) const {
  auto it = formats.find(CellCoord{col, row});
  return it == formats.end() ? NumberFormat{} : it->second;
}

}  // namespace quillo
