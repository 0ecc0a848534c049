/*
 * Backs the grid's cells either with a shared SheetCellStore or with a CellMapStore the grid owns;
 * own_ points into store_ only in the second case. Patching reads each listed cell from a
 * GridCellSource and writes its raw input, format and value into the owned maps. A shared or
 * jointly held store is copied first, so no other holder sees the change. GridCellPatches presents
 * a list of patches as such a source through a cell-to-index map.
 */
#include "grid/grid_cells.h"

#include <algorithm>

namespace quillo {

namespace {

template <class Value>
const Value* held(const std::optional<Value>& value) {
  return value ? &*value : nullptr;
}

template <class Map>
auto* found_in(const Map& map, CellCoord cell) {
  const auto it = map.find(cell);
  return it == map.end() ? nullptr : &it->second;
}

// A null value erases the entry, so a patch with an empty part clears what the cell held there.
template <class Value>
void put_entry(CellMap<Value>& map, CellCoord cell, const Value* value) {
  if (value) {
    map.insert_or_assign(cell, *value);
  } else {
    map.erase(cell);
  }
}

}  // namespace

// Copies inputs, formats and values entry by entry. Only the input and value maps are reserved,
// since the source gives counts for those two.
CellMapStore CellMapStore::copy_of(const SheetCellStore& store) {
  CellMapStore copy;
  copy.raw_.reserve(store.input_count());
  copy.values_.reserve(store.value_count());
  store.for_each_input(
      [&](CellCoord cell, const std::string& raw) { copy.raw_.try_emplace(cell, raw); });
  store.for_each_format(
      [&](CellCoord cell, const NumberFormat& format) { copy.formats_.try_emplace(cell, format); });
  store.for_each_value(
      [&](CellCoord cell, const CellValue& value) { copy.values_.try_emplace(cell, value); });
  return copy;
}

const std::string* CellMapStore::raw(CellCoord cell) const {
  return found_in(raw_, cell);
}

const NumberFormat* CellMapStore::format(CellCoord cell) const {
  return found_in(formats_, cell);
}

const CellValue* CellMapStore::value(CellCoord cell) const {
  return found_in(values_, cell);
}

void CellMapStore::for_each_input(
    const std::function<void(CellCoord, const std::string&)>& visit) const {
  for (const auto& [cell, raw] : raw_) visit(cell, raw);
}

void CellMapStore::for_each_value(
    const std::function<void(CellCoord, const CellValue&)>& visit) const {
  for (const auto& [cell, value] : values_) visit(cell, value);
}

void CellMapStore::for_each_format(
    const std::function<void(CellCoord, const NumberFormat&)>& visit) const {
  for (const auto& [cell, format] : formats_) visit(cell, format);
}

// Each of the three parts is replaced or erased on its own, so the cell ends up holding exactly
// what `source` holds for it.
void CellMapStore::put(CellCoord cell, const GridCellSource& source) {
  put_entry(raw_, cell, source.raw(cell));
  put_entry(formats_, cell, source.format(cell));
  put_entry(values_, cell, source.value(cell));
}

// For a cell listed twice, insert_or_assign keeps the later index, so lookups see the last patch
// while cells() still lists the cell twice.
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

// Starts on an empty store of its own, so store_ is set before any accessor dereferences it.
GridCells::GridCells() {
  set({}, {}, {});
}

// own_ is taken before the shared pointer moves into store_, so both refer to the same new store.
void GridCells::set(CellMap<std::string> raw, FormatMap formats, CellMap<CellValue> values) {
  auto own = std::make_shared<CellMapStore>(std::move(raw), std::move(formats), std::move(values));
  own_ = own.get();
  store_ = std::move(own);
}

void GridCells::show(std::shared_ptr<const SheetCellStore> store) {
  store_ = std::move(store);
  own_ = nullptr;
}

void GridCells::patch(std::span<const CellCoord> cells, const GridCellSource& source) {
  // A copy of the grid shares its cells; neither may see the other's patch.
  if (own_ == nullptr || store_.use_count() > 1) {
    auto own = std::make_shared<CellMapStore>(CellMapStore::copy_of(*store_));
    own_ = own.get();
    store_ = std::move(own);
  }
  for (const CellCoord cell : cells) own_->put(cell, source);
}

// Each accessor returns a copy, falling back to an empty string, an empty value or a default
// format.
std::string GridCells::cell_raw_input(std::uint32_t col, std::uint32_t row) const {
  const std::string* raw = store_->raw(CellCoord{col, row});
  return raw ? *raw : std::string();
}

CellValue GridCells::cell_display_value(std::uint32_t col, std::uint32_t row) const {
  const CellValue* value = store_->value(CellCoord{col, row});
  return value ? *value : CellValue();
}

NumberFormat GridCells::cell_format_bytes(std::uint32_t col, std::uint32_t row) const {
  const NumberFormat* format = store_->format(CellCoord{col, row});
  return format ? *format : NumberFormat{};
}

}  // namespace quillo
