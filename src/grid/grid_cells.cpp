#include "grid/grid_cells.h"

#include <algorithm>

namespace quillo {

void GridCells::set(CellMap<std::string> raw, FormatMap formats, CellMap<CellValue> values) {
  raw_inputs_ = std::move(raw);
  formats_ = std::move(formats);
  values_ = std::move(values);
}

namespace {

template <class Value>
void put(CellMap<Value>& map, CellCoord cell, const Value* value) {
  if (value) {
    map.insert_or_assign(cell, *value);
  } else {
    map.erase(cell);
  }
}

template <class Value>
const Value* held(const std::optional<Value>& value) {
  return value ? &*value : nullptr;
}

}  // namespace

GridCellPatches::GridCellPatches(std::span<const GridCellPatch> patches) : patches_(patches) {
  cells_.reserve(patches.size());
  for (std::size_t i = 0; i < patches.size(); ++i) {
    cells_.push_back(patches[i].cell);
    index_.insert_or_assign(patches[i].cell, i);
  }
}

const GridCellPatch* GridCellPatches::find(CellCoord cell) const {
  const auto found = index_.find(cell);
  return found == index_.end() ? nullptr : &patches_[found->second];
}

const std::string* GridCellPatches::raw(CellCoord cell) const {
  const GridCellPatch* patch = find(cell);
  return patch ? held(patch->raw) : nullptr;
}

const NumberFormat* GridCellPatches::format(CellCoord cell) const {
  const GridCellPatch* patch = find(cell);
  return patch ? held(patch->format) : nullptr;
}

const CellValue* GridCellPatches::value(CellCoord cell) const {
  const GridCellPatch* patch = find(cell);
  return patch ? held(patch->value) : nullptr;
}

std::optional<CellCoord> GridCells::patch(std::span<const CellCoord> cells,
                                          const GridCellSource& source) {
  std::optional<CellCoord> furthest;
  for (const CellCoord cell : cells) {
    const std::string* raw = source.raw(cell);
    if (raw != nullptr) {
      furthest =
          furthest ? CellCoord{std::max(furthest->col, cell.col), std::max(furthest->row, cell.row)}
                   : cell;
    }
    put(raw_inputs_, cell, raw);
    put(formats_, cell, source.format(cell));
    put(values_, cell, source.value(cell));
  }
  return furthest;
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
