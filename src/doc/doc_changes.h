#pragma once
// What changes since an earlier state of the document wrote, for readers that keep what they
// read and want to read again only what changed.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/cell_address.h"
#include "model/currency.h"
#include "model/number_format.h"
#include "runtime/crdt/document.h"

namespace quillo {

struct SheetCellsWritten {
  std::size_t sheet = 0;
  std::vector<CellCoord> cells;  // possibly repeated
};

// The cells of each sheet whose input or format the changes since `heads` may have written.
// Charts and comments they wrote are left out: readers read them whole. Nothing when the
// changes wrote anything else (the sheet list, names, colours, settings), wrote a cell under a
// key other than the one cell_key gives, or the history does not reach back to `heads`.
std::optional<std::vector<SheetCellsWritten>> doc_cells_written_since(
    const zarn::crdt::Document& doc, std::span<const zarn::crdt::ChangeHash> heads);

// A cell as doc_read_sheet reads it: its non-empty input (else empty) and its format other
// than General.
struct StoredCell {
  CellCoord cell;
  std::string raw;
  std::optional<NumberFormat> format;
};
StoredCell doc_read_stored_cell(const zarn::crdt::Document& doc, std::size_t index, CellCoord cell,
                                Currency default_currency);

}  // namespace quillo
