#pragma once
// The limits every imported sheet is held to while it is read, so that nothing large is built
// before a file is refused: the populated cells of a sheet and of the whole workbook, the
// workbook grid, one cell's input, and the bytes of text the cells carry.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quillo {

inline constexpr std::uint64_t kImportGridColumns = 16'384;
inline constexpr std::uint64_t kImportGridRows = 1'048'576;
inline constexpr std::uint64_t kMaxImportTextBytes = 256ull << 20;
// The characters of one cell's input that the workbook accepts.
inline constexpr std::uint64_t kMaxImportCellInputChars = 32'768;
// Populated cells of one import, over all its sheets, whatever the format.
inline constexpr std::uint64_t kMaxImportedCells = 65'536;
// The area from A1 that a CSV may span: its grid is built whole. XLSX and ODS keep their cells'
// positions and have no such limit.
inline constexpr std::uint64_t kMaxCsvImportArea = 1'000'000;

// Where a reader is: a sheet and a 0-based cell, named in a refusal only when one is made, so
// that the common case formats nothing.
struct ImportPlace {
  std::string_view sheet;
  std::uint64_t column = 0;
  std::uint64_t row = 0;
};

// "sheet S, cell B7"; positions past the grid saturate.
std::string describe_import_place(const ImportPlace& place);

std::string too_many_cells_message();
std::string outside_grid_message();
std::string import_area_message(std::string_view format, std::uint64_t area);
std::string workbook_cells_message();

// A file with more sheets than one import can apply is refused before its sheets are read.
std::expected<void, std::string> admit_sheet_count(std::size_t sheets);
// For readers that meet sheets one by one: whether one more fits after `sheets`.
std::expected<void, std::string> admit_another_sheet(std::size_t sheets);

// Counts one workbook's cells as a reader produces them.
class ImportBudget {
 public:
  // `format` names the file kind in the area message ("XLSX", "ODS").
  explicit ImportBudget(std::string format) : format_(std::move(format)) {}

  void begin_sheet();
  // A block of `columns` × `rows` identical cells whose first cell is (column, row); each
  // carries `text_bytes` of text. Checked arithmetically before any of them is built. A refusal
  // starts with the sheet and the first cell and names the limit.
  std::expected<void, std::string> admit(const ImportPlace& first, std::uint64_t columns,
                                         std::uint64_t rows, std::uint64_t text_bytes);
  // Text being gathered for one cell, before the cell exists.
  std::expected<void, std::string> admit_text(const ImportPlace& at,
                                              std::uint64_t text_bytes) const;
  // One cell's input (its formula, or else its text) against the limit every cell input is held
  // to, in characters.
  static std::expected<void, std::string> admit_cell_input(const ImportPlace& at,
                                                           std::string_view input);

 private:
  std::string format_;
  std::uint64_t sheet_cells_ = 0;
  std::uint64_t workbook_cells_ = 0;
  std::uint64_t text_bytes_ = 0;
};

}  // namespace quillo
