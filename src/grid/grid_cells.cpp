#include "grid/grid_cells.h"

namespace quillo {

void GridCells::set(CellMap<std::string> raw, FormatMap formats, CellMap<CellValue> values) {
  raw_inputs_ = std::move(raw);
  formats_ = std::move(formats);
  values_ = std::move(values);
}

namespace {

template <class Value>
void put(CellMap<Value>& map, CellCoord cell, const std::optional<Value>& value) {
  if (value) {
    map.insert_or_assign(cell, *value);
  } else {
    map.erase(cell);
  }
}

}  // namespace

void GridCells::patch(std::span<const GridCellPatch> cells) {
  for (const GridCellPatch& cell : cells) {
    put(raw_inputs_, cell.cell, cell.raw);
    put(formats_, cell.cell, cell.format);
    put(values_, cell.cell, cell.value);
  }
}

std::string GridCells::cell_raw_input(std::uint32_t col, std::uint32_t row) const {
  auto it = raw_inputs_.find(CellCoord{col, row});
  return it == raw_inputs_.end() ? std::string() : it->second;
}

CellValue GridCells::cell_display_value(std::uint32_t col, std::uint32_t row) const {
  auto it = values_.find(CellCoord{col, row});
  return it == values_.end() ? CellValue() : it->second;
}

NumberFormat GridCells::cell_format_bytes(std::uint32_t col, std::uint32_t row) const {
  auto it = formats_.find(CellCoord{col, row});
  return it == formats_.end() ? NumberFormat{} : it->second;
}

}  // namespace quillo
