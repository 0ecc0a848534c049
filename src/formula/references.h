#pragma once
// Cell references inside formula text: finding them, shifting them for copy and fill, and
// rewriting them after rows or columns are inserted or deleted. All work on the raw text with
// one light scanner, so they agree on what counts as a reference.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/cell_address.h"

namespace quillo {

struct FormulaReference {
  std::string text;       // canonical, without "$": "A1", or "A1:B2" with normalised corners
  std::size_t start = 0;  // character index of the first character
  std::size_t end = 0;    // character index just after the last character
  std::uint32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;  // normalised corners
};

// References and ranges in text order, outside string literals; lower case and references
// beyond the grid are found too.
std::vector<FormulaReference> find_formula_references(std::string_view formula);

// One reference as find_formula_references finds it, by byte offsets, with its words as
// written: for those that write the formula again in another form.
struct ReferenceWords {
  std::size_t begin = 0;              // byte offset of the first word
  std::size_t end = 0;                // just after the last word
  std::string_view first;             // "$b$2" in "$b$2 : A1"
  std::string_view second;            // "A1" there; empty for a single cell
  CellCoord first_cell, second_cell;  // the same cell twice for a single cell
};

// The next reference at or after `pos` (outside string literals), with `pos` moved just past it;
// nothing when none is left.
std::optional<ReferenceWords> next_formula_reference(std::string_view formula, std::size_t& pos);

// Moves the relative parts of every reference of a raw input that starts with "=". Columns stop
// at A and rows at 1; a reference that addresses no cell (row 0, row past 32 bits, column past
// the grid) is left as written.
std::string shift_formula_references(std::string_view input, std::int64_t dc, std::int64_t dr);

// References into a deleted line become "#REF!"; those past it move back by one, those at or
// past an inserted line move on by one. "$" marks make no difference here.
std::string rewrite_formula_for_row_delete(std::string_view input, std::uint32_t row);
std::string rewrite_formula_for_row_insert(std::string_view input, std::uint32_t row);
std::string rewrite_formula_for_column_delete(std::string_view input, std::uint32_t col);
std::string rewrite_formula_for_column_insert(std::string_view input, std::uint32_t col);

// One token: the replacement, "#REF!", or nothing when the token is no reference token.
std::optional<std::string> adjust_reference_for_row_delete(std::string_view token,
                                                           std::uint32_t row);
std::optional<std::string> adjust_reference_for_row_insert(std::string_view token,
                                                           std::uint32_t row);
std::optional<std::string> adjust_reference_for_column_delete(std::string_view token,
                                                              std::uint32_t col);
std::optional<std::string> adjust_reference_for_column_insert(std::string_view token,
                                                              std::uint32_t col);

// Where a cell lands after a line is deleted; nothing when it was in the deleted line.
std::optional<CellCoord> row_delete_adjust(std::uint32_t row, CellCoord cell);
std::optional<CellCoord> column_delete_adjust(std::uint32_t col, CellCoord cell);

}  // namespace quillo
