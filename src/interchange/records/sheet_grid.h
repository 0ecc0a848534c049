#pragma once
// One sheet as a row-major grid whose present cells carry their text, formula and number
// format kind. The file writers are given ExportSnapshot grids and the file readers hand back
// ImportedGrid grids; both are the same record under a name that says which way it travels.
//
// The grid has row_count() rows of column_count() slots each, but only present cells are
// stored, in row-major order, so a lone cell at XFD1048576 costs one record, not a billion.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quillo {

struct GridCell {
  std::string text;
  std::optional<std::string> formula;  // the whole input with its "=", for formula cells
  std::uint8_t kind = 0;               // FormatKind: 0 General ... 7 Text
  std::uint8_t parameter = 0;          // currency, date style or clock style of the format
  // The value is a text, even where it reads like a number, a truth value or a formula ("0123",
  // "=1+1"): files get a string, and an import keeps it a text.
  bool text_value = false;

  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// A present cell and its slot: row index and position within the row, both 0-based.
struct PlacedCell {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  GridCell cell;

  friend bool operator==(const PlacedCell&, const PlacedCell&) = default;
};

class SheetGrid {
 public:
  // A grid without rows (an imported sheet without cells).
  SheetGrid() = default;
  SheetGrid(std::string name, std::uint32_t row_count, std::uint32_t column_count);

  // Sorts `cells` into row-major order; for a slot given twice the later one wins. Cells outside
  // the grid are dropped.
  SheetGrid(std::string name, std::uint32_t row_count, std::uint32_t column_count,
            std::vector<PlacedCell> cells);

  std::string name;

  std::uint32_t row_count() const { return row_count_; }
  std::uint32_t column_count() const { return column_count_; }
  // Number of slots, present or absent.
  std::uint64_t area() const {
    return static_cast<std::uint64_t>(row_count_) * static_cast<std::uint64_t>(column_count_);
  }

  // Appends a cell after every cell already placed. Refused (false, nothing changed) when the
  // slot lies outside the grid or does not come after the last placed cell in row-major order.
  bool place(std::uint32_t row, std::uint32_t column, GridCell cell);
  // Room for `count` cells, for a reader that knows how many it will place.
  void reserve(std::size_t count) { cells_.reserve(count); }

  // Present cells in row-major order.
  std::span<const PlacedCell> cells() const { return cells_; }
  std::size_t cell_count() const { return cells_.size(); }

  // The cell at a slot, or nullptr when the slot is absent or outside the grid.
  const GridCell* at(std::uint32_t row, std::uint32_t column) const;

  friend bool operator==(const SheetGrid&, const SheetGrid&) = default;

 private:
  std::uint32_t row_count_ = 0;
  std::uint32_t column_count_ = 0;
  std::vector<PlacedCell> cells_;
};

// A recalculated sheet on its way to a file writer: each cell's text is its evaluated value.
class ExportSnapshot : public SheetGrid {
 public:
  using SheetGrid::SheetGrid;
  ExportSnapshot() = default;
  // An imported grid written out again as it was read.
  explicit ExportSnapshot(SheetGrid grid) : SheetGrid(std::move(grid)) {}
};

// A sheet read from a file on its way into the workbook: each cell's formula, or else its text,
// becomes the cell's input.
class ImportedGrid : public SheetGrid {
 public:
  using SheetGrid::SheetGrid;
  ImportedGrid() = default;
  // The workbook's own sheets taken in again as imported sheets (a saved workbook joining a
  // running one).
  explicit ImportedGrid(SheetGrid grid) : SheetGrid(std::move(grid)) {}

  // Formulas of the file that the engine cannot hold (another sheet, a function or syntax it
  // lacks): with a cached value they came in as that value, without one as their text.
  std::uint64_t formulas_kept_as_values = 0;
  std::uint64_t formulas_kept_as_text = 0;
};

}  // namespace quillo
