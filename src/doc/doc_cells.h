#pragma once
// Cells of a sheet in the workbook document: "cells" maps keys "{col},{row}" to {"raw", "fmt"}.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/sheet_contents.h"
#include "model/cell_address.h"
#include "model/currency.h"
#include "model/number_format.h"
#include "runtime/crdt/document.h"

namespace quillo {

// "{col},{row}", column first, plain decimals.
std::string cell_key(std::uint32_t col, std::uint32_t row);

// Column and row of a key: two unsigned 32-bit decimals split at the first comma, each with an
// optional leading "+"; nothing for anything else.
std::optional<CellCoord> parse_cell_key(std::string_view key);

// A key of the sheet's "cells" map as stored, with the cell it names.
struct StoredCellKey {
  std::string key;
  CellCoord cell;
};

// Every key that names a cell, canonical or not ("03,4" and "3,4" both name D5), in the
// document's order; empty for a missing sheet.
std::vector<StoredCellKey> doc_stored_cell_keys(const zarn::crdt::Document& doc, std::size_t index);

// Removes the entry stored under `key`, input and format together.
void doc_delete_cell_key(zarn::crdt::Document& doc, std::size_t index, std::string_view key);

// The sheet's name, non-empty inputs and formats other than General; empty for a missing sheet.
SheetContents doc_read_sheet(const zarn::crdt::Document& doc, std::size_t index,
                             Currency default_currency);

// A non-empty input is put as "raw"; the empty input clears it (the entry stays while it has a
// format, and goes otherwise).
void doc_write_cell_input(zarn::crdt::Document& doc, std::size_t index, std::uint32_t col,
                          std::uint32_t row, std::string_view input);

// Always puts "fmt", General included.
void doc_write_cell_format(zarn::crdt::Document& doc, std::size_t index, std::uint32_t col,
                           std::uint32_t row, const NumberFormat& format);

// doc_write_cell_input, then doc_write_cell_format when `format` is given, into a cells map
// found once by doc_cells_map: for writers of many cells.
void doc_write_cell_at(zarn::crdt::Document& doc, const zarn::crdt::ObjId& cells, std::uint32_t col,
                       std::uint32_t row, std::string_view input, const NumberFormat* format);

// One cell of doc_write_new_cells: its input (empty for none) and the stored text of its format
// (nullptr for none).
struct NewCellWrite {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::string_view input;
  const std::string* format_key = nullptr;
};

// The writes doc_write_cell_at would make for each cell in turn, as one batch, into a sheet
// whose cells map is still empty (a sheet just added); each cell must come once. A sheet that
// already holds cells is written cell by cell instead.
void doc_write_new_cells(zarn::crdt::Document& doc, std::size_t index,
                         std::span<const NewCellWrite> cells);

// The cell's "raw" text, or the empty text.
std::string doc_read_cell_input(const zarn::crdt::Document& doc, std::size_t index,
                                std::uint32_t col, std::uint32_t row);

}  // namespace quillo
