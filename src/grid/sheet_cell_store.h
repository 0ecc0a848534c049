#pragma once
// A sheet's cells read where they are kept: the inputs, the formats they are shown in and the
// values. The grid, the status line and the chart cards read the active sheet through one of
// these, so the sheet is held once however many parts of the window read it.

#include <cstddef>
#include <functional>
#include <string>

#include "model/cell_address.h"
#include "model/cell_map.h"
#include "model/cell_value.h"
#include "model/number_format.h"

namespace quillo {

// What a cell holds; null where it holds nothing.
class GridCellSource {
 public:
  virtual ~GridCellSource() = default;
  virtual const std::string* raw(CellCoord cell) const = 0;
  virtual const NumberFormat* format(CellCoord cell) const = 0;
  virtual const CellValue* value(CellCoord cell) const = 0;
};

class SheetCellStore : public GridCellSource {
 public:
  virtual std::size_t input_count() const = 0;
  virtual std::size_t value_count() const = 0;
  // Each visits every entry once, in no set order.
  virtual void for_each_input(
      const std::function<void(CellCoord, const std::string&)>& visit) const = 0;
  virtual void for_each_value(
      const std::function<void(CellCoord, const CellValue&)>& visit) const = 0;
  virtual void for_each_format(
      const std::function<void(CellCoord, const NumberFormat&)>& visit) const = 0;
};

// A sheet held in three maps of its own: for a grid given its cells outright.
class CellMapStore final : public SheetCellStore {
 public:
  CellMapStore() = default;
  CellMapStore(CellMap<std::string> raw, FormatMap formats, CellMap<CellValue> values)
      : raw_(std::move(raw)), formats_(std::move(formats)), values_(std::move(values)) {}
  // A copy of what `store` holds.
  static CellMapStore copy_of(const SheetCellStore& store);

  const std::string* raw(CellCoord cell) const override;
  const NumberFormat* format(CellCoord cell) const override;
  const CellValue* value(CellCoord cell) const override;
  std::size_t input_count() const override { return raw_.size(); }
  std::size_t value_count() const override { return values_.size(); }
  void for_each_input(
      const std::function<void(CellCoord, const std::string&)>& visit) const override;
  void for_each_value(const std::function<void(CellCoord, const CellValue&)>& visit) const override;
  void for_each_format(
      const std::function<void(CellCoord, const NumberFormat&)>& visit) const override;

  // What `source` holds for `cell` replaces what this holds for it.
  void put(CellCoord cell, const GridCellSource& source);

  const CellMap<std::string>& inputs() const { return raw_; }
  const FormatMap& formats() const { return formats_; }
  const CellMap<CellValue>& values() const { return values_; }
  friend bool operator==(const CellMapStore& a, const CellMapStore& b) {
    return a.raw_ == b.raw_ && a.formats_ == b.formats_ && a.values_ == b.values_;
  }

 private:
  CellMap<std::string> raw_;
  FormatMap formats_;
  CellMap<CellValue> values_;
};

}  // namespace quillo
