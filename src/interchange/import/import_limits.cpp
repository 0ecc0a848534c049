/*
 * Holds an import to fixed limits while a reader produces cells, before anything large is built.
 * ImportBudget keeps three running counts: cells on the current sheet, cells in the whole
 * workbook, and the text bytes those cells carry. A reader calls begin_sheet at each new sheet,
 * admit for each block of identical cells, and admit_text while gathering one cell's text. The
 * free functions check the sheet count and one cell's input length, and build the messages. Each
 * refusal is prefixed with the sheet and cell that describe_import_place formats.
 */
#include "interchange/import/import_limits.h"

#include <algorithm>

#include <fmt/format.h>

#include "actions/action_validation.h"
#include "model/cell_address.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

std::string too_many_cells_message() {
  return fmt::format("more than {} populated cells", kMaxImportedCells);
}

std::string outside_grid_message() {
  return "a cell is outside the supported workbook grid";
}

std::string import_area_message(std::string_view format, std::uint64_t area) {
  return fmt::format("{} dimensions require {} cells, above the {} import limit", format, area,
                     kMaxCsvImportArea);
}

std::string workbook_cells_message() {
  return fmt::format("the workbook contains more than {} populated cells", kMaxImportedCells);
}

namespace {

std::string text_bytes_message() {
  return fmt::format("the imported cells hold more than {} MiB of text", kMaxImportTextBytes >> 20);
}

}  // namespace

void ImportBudget::begin_sheet() {
  // Only the per-sheet count resets; the workbook cell count and the text bytes keep growing over
  // the whole import.
  sheet_cells_ = 0;
}

std::string describe_import_place(const ImportPlace& place) {
  // Positions are clamped to UINT32_MAX rather than cast down, so a huge column read from a file
  // does not wrap to a small address.
  return fmt::format(
      "sheet {}, cell {}", place.sheet,
      format_cell_address(
          static_cast<std::uint32_t>(std::min<std::uint64_t>(place.column, UINT32_MAX)),
          static_cast<std::uint32_t>(std::min<std::uint64_t>(place.row, UINT32_MAX))));
}

std::expected<void, std::string> ImportBudget::admit(const ImportPlace& first,
                                                     std::uint64_t columns, std::uint64_t rows,
                                                     std::uint64_t text_bytes) {
  // An empty block admits nothing and changes no counter, even when its place lies off the grid.
  if (columns == 0 || rows == 0) return {};
  const std::uint64_t column = first.column;
  const std::uint64_t row = first.row;
  const auto refuse = [&first](const std::string& message) {
    return std::unexpected(fmt::format("{}: {}", describe_import_place(first), message));
  };
  // Both factors are checked against the limit first, so the product cannot overflow.
  const std::uint64_t limit = kMaxImportedCells;
  // sheet_cells_ never exceeds the limit, so the subtraction cannot underflow. For example, with
  // 65,000 cells on the sheet, a 100 by 10 block of 1,000 cells is refused, since 1,000 > 536.
  if (columns > limit || rows > limit || columns * rows > limit - sheet_cells_) {
    return refuse(too_many_cells_message());
  }
  const std::uint64_t count = columns * rows;
  // The bounds are checked by subtraction so nothing overflows. Column 16,380 with 5 columns is
  // refused, because 5 > 16,384 − 16,380 = 4.
  if (column >= kImportGridColumns || columns > kImportGridColumns - column ||
      row >= kImportGridRows || rows > kImportGridRows - row) {
    return refuse(fmt::format("{} ({} columns, {} rows)", outside_grid_message(),
                              kImportGridColumns, kImportGridRows));
  }
  if (count > limit - workbook_cells_) return refuse(workbook_cells_message());
  // text_bytes is capped at 256 MiB first and count is at most 65,536, so their product stays far
  // below 2^64.
  if (text_bytes > kMaxImportTextBytes || text_bytes * count > kMaxImportTextBytes - text_bytes_) {
    return refuse(text_bytes_message());
  }
  // Counters change only after every check passes, so a refused block leaves the budget as it was.
  sheet_cells_ += count;
  workbook_cells_ += count;
  text_bytes_ += text_bytes * count;
  return {};
}

std::expected<void, std::string> admit_sheet_count(std::size_t sheets) {
  if (sheets > kMaxImportSheets) {
    return std::unexpected(fmt::format("the workbook has {} sheets; an import holds at most {}",
                                       sheets, kMaxImportSheets));
  }
  return {};
}

// With `sheets` already read, one more is allowed only while sheets < kMaxImportSheets, so this
// caps an import at the same number admit_sheet_count allows.
std::expected<void, std::string> admit_another_sheet(std::size_t sheets) {
  if (sheets >= kMaxImportSheets) {
    return std::unexpected(
        fmt::format("the workbook has more than {} sheets; an import holds at most {}", sheets,
                    kMaxImportSheets));
  }
  return {};
}

std::expected<void, std::string> ImportBudget::admit_text(const ImportPlace& at,
                                                          std::uint64_t text_bytes) const {
  // Only compares the text with what is left of the workbook's text budget; nothing is recorded
  // here.
  if (text_bytes > kMaxImportTextBytes - text_bytes_) {
    return std::unexpected(fmt::format("{}: {}", describe_import_place(at), text_bytes_message()));
  }
  return {};
}

std::expected<void, std::string> ImportBudget::admit_cell_input(const ImportPlace& at,
                                                                std::string_view input) {
  // A UTF-8 string never holds more characters than bytes, so an input of at most 32,768 bytes
  // passes without decoding; only longer inputs are counted.
  if (input.size() <= kMaxImportCellInputChars) return {};
  const std::size_t chars = utf8::char_count(input);
  if (chars <= kMaxImportCellInputChars) return {};
  return std::unexpected(
      fmt::format("{}: the cell holds {} characters, above the {}-character limit of a cell",
                  describe_import_place(at), chars, kMaxImportCellInputChars));
}

}  // namespace quillo
