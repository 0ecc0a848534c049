#pragma once
// One sheet as the file writers see it and as the file readers hand it back: a row-major grid
// whose present cells carry the text to write, the formula and the number format kind.
//
// The grid has row_count() rows of column_count() slots each, but only present cells are
// stored, in row-major order, so a lone cell at XFD1048576 costs one record, not a billion.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillo {

struct ExportCell {
  std::string text;
  std::optional<std::string> formula;  // the whole input with its "=", for formula cells
  std::uint8_t kind = 0;               // FormatKind: 0 General ... 7 Text
  std::uint8_t parameter = 0;          // currency, date style or clock style of the format

  friend bool operator==(const ExportCell&, const ExportCell&) = default;
};

// A present cell and its slot: row index and position within the row, both 0-based.
struct PlacedCell {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  ExportCell cell;

  friend bool operator==(const PlacedCell&, const PlacedCell&) = default;
};

class ExportSnapshot {
 public:
  // A grid without rows (an imported sheet without cells).
  ExportSnapshot() = default;
  ExportSnapshot(std::string name, std::uint32_t row_count, std::uint32_t column_count);

  // Sorts `cells` into row-major order; for a slot given twice the later one wins. Cells outside
  // the grid are dropped.
  static ExportSnapshot from_cells(std::string name, std::uint32_t row_count,
                                   std::uint32_t column_count, std::vector<PlacedCell> cells);

  std::string name;

  std::uint32_t row_count() const { return row_count_; }
  std::uint32_t column_count() const { return column_count_; }
  // Number of slots, present or absent.
  std::uint64_t area() const {
    return static_cast<std::uint64_t>(row_count_) * static_cast<std::uint64_t>(column_count_);
  }

  // Appends a cell after every cell already placed. Refused (false, nothing changed) when the
  // slot lies outside the grid or does not come after the last placed cell in row-major order.
  bool place(std::uint32_t row, std::uint32_t column, ExportCell cell);

  // Present cells in row-major order.
  std::span<const PlacedCell> cells() const { return cells_; }
  std::size_t cell_count() const { return cells_.size(); }

  // The cell at a slot, or nullptr when the slot is absent or outside the grid.
  const ExportCell* at(std::uint32_t row, std::uint32_t column) const;

  friend bool operator==(const ExportSnapshot&, const ExportSnapshot&) = default;

 private:
  std::uint32_t row_count_ = 0;
  std::uint32_t column_count_ = 0;
  std::vector<PlacedCell> cells_;
};

}  // namespace quillo
