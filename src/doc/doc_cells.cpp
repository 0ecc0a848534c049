/*
 * Reads and writes the cells of one sheet in the workbook document, each cell an entry of the
 * sheet's "cells" map under the key cell_key gives. Readers look maps up without making any;
 * writers go through doc_cells_map and doc_map_entry_or_create. doc_read_sheet walks the entries
 * once in no set order and, once a non-canonical key shows that two keys may name one cell, reads
 * again in the document's key order. write_input keeps an entry alive only while it holds an input
 * or a format, and doc_write_cell_at and doc_write_new_cells build on it.
 */
#include "doc/doc_cells.h"

#include <charconv>
#include <functional>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "doc/doc_containers.h"
#include "doc/doc_values.h"
#include "model/number_text.h"

namespace quillo {

using zarn::crdt::Document;
using zarn::crdt::ObjId;

std::string cell_key(std::uint32_t col, std::uint32_t row) {
  // Written by hand: an import makes tens of thousands of keys.
  char text[24];
  // The column goes into the first ten bytes, enough for 4294967295; with the comma and a
  // ten-digit row the key takes at most 21 of the 24 bytes. For col 3 and row 4 the text is "3,4".
  char* end = std::to_chars(text, text + 10, col).ptr;
  *end++ = ',';
  end = std::to_chars(end, text + sizeof text, row).ptr;
  return std::string(text, end);
}

namespace {

// At most one leading "+" is dropped before parse_unsigned reads the digits, and a value above
// 4294967295 is refused rather than cut down to 32 bits.
std::optional<std::uint32_t> parse_key_part(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  const auto value = parse_unsigned(part);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

// Plain decimals without sign or leading zero: the key cell_key writes, checked without
// formatting one.
bool is_canonical_key(std::string_view key) {
  // Called only with keys parse_cell_key accepted, so the comma is there. "3,4" and "0,0" pass;
  // "03,4", "+3,4" and "3,04" fail.
  const auto comma = key.find(',');
  const auto plain = [](std::string_view part) {
    if (part.empty() || (part.size() > 1 && part.front() == '0')) return false;
    for (const char c : part) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  return plain(key.substr(0, comma)) && plain(key.substr(comma + 1));
}

// A read-side lookup: nothing when the sheet or its "cells" map is missing, and no map is made.
std::optional<ObjId> lookup_cells_map(const Document& doc, std::size_t index) {
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return std::nullopt;
  return doc_lookup_map(doc, *sheet, "cells");
}

}  // namespace

std::optional<CellCoord> parse_cell_key(std::string_view key) {
  // Only the first comma splits, so in "3,4,5" the row part is "4,5".
  const auto comma = key.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto col = parse_key_part(key.substr(0, comma));
  const auto row = parse_key_part(key.substr(comma + 1));
  if (!col || !row) return std::nullopt;
  return CellCoord{*col, *row};
}

std::vector<StoredCellKey> doc_stored_cell_keys(const Document& doc, std::size_t index) {
  std::vector<StoredCellKey> stored;
  const auto cells = lookup_cells_map(doc, index);
  if (!cells) return stored;
  // Keys that name no cell are skipped; the others are kept exactly as stored, the text
  // doc_delete_cell_key takes.
  for (auto& key : doc.keys(*cells)) {
    if (const auto cell = parse_cell_key(key)) stored.push_back({std::move(key), *cell});
  }
  return stored;
}

void doc_delete_cell_key(Document& doc, std::size_t index, std::string_view key) {
  const auto cells = lookup_cells_map(doc, index);
  // A missing sheet, map or key returns before any delete is made.
  if (!cells || !doc.get(*cells, key)) return;
  (void)doc.delete_key(*cells, key);
}

namespace {

// Reads cells in the document's key order: where two keys name one cell, the first wins.
void read_cells_in_key_order(const Document& doc, const ObjId& cells, SheetContents& contents,
                             Currency default_currency) {
  for (const auto& key : doc.keys(cells)) {
    const auto coord = parse_cell_key(key);
    if (!coord) continue;
    const auto cell = doc_lookup_map(doc, cells, key);
    if (!cell) continue;
    // An empty "raw", as write_input leaves beside a format, counts as no input.
    if (auto raw = text_value(doc.get(*cell, "raw")); raw && !raw->empty()) {
      // emplace keeps an existing entry, which is how the first key for a cell wins: with "3,4"
      // before "03,4", the input under "3,4" is kept.
      contents.raw_inputs.emplace(*coord, std::move(*raw));
    }
    if (const auto fmt = text_value(doc.get(*cell, "fmt"))) {
      const NumberFormat format = parse_number_format_key(*fmt, default_currency);
      // General is never put into contents, even when the document stores it.
      if (format.kind != FormatKind::General) contents.formats.emplace(*coord, format);
    }
  }
}

}  // namespace

SheetContents doc_read_sheet(const Document& doc, std::size_t index, Currency default_currency) {
  SheetContents contents;
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return contents;
  contents.name = text_value(doc.get(*sheet, "name")).value_or(std::string());
  const auto cells = doc_lookup_map(doc, *sheet, "cells");
  if (!cells) return contents;
  // Sized once: a doubling map of a million inputs briefly holds its old and new storage.
  contents.raw_inputs.reserve(doc.map_key_bound(*cells));
  // One walk of the entries, in no set order, which is exact while every cell has one key.
  CellCoord at{};
  // Shares `at` with read_field: enter runs per entry and returns false to have its fields
  // skipped. Once one key is non-canonical, every later entry is skipped too, since these results
  // are thrown away.
  const auto enter = [&](std::string_view key) {
    const auto coord = parse_cell_key(key);
    if (!coord || !contents.canonical_keys) return false;
    if (!is_canonical_key(key)) {
      contents.canonical_keys = false;
      return false;
    }
    at = *coord;
    return true;
  };
  const auto read_field = [&](std::string_view field, const zarn::crdt::Scalar& value) {
    // Only text values are read; other scalars under "raw" or "fmt" are ignored.
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return;
    if (field == "raw") {
      if (!text->empty()) contents.raw_inputs.emplace(at, *text);
    } else if (field == "fmt") {
      const NumberFormat format = parse_number_format_key(*text, default_currency);
      if (format.kind != FormatKind::General) contents.formats.emplace(at, format);
    }
  };
  doc.for_each_map_field(*cells, enter, read_field);
  // Example: keys "3,4" and "03,4" both name D5, and the unordered walk could keep either, so
  // everything is read again where the document's key order decides.
  if (!contents.canonical_keys) {
    contents.raw_inputs.clear();
    contents.formats.clear();
    read_cells_in_key_order(doc, *cells, contents, default_currency);
  }
  return contents;
}

namespace {

// The input half of a cell write; the cell's map when it holds the input afterwards.
std::optional<ObjId> write_input(Document& doc, const ObjId& cells, const std::string& key,
                                 std::string_view input) {
  // A non-empty input creates the entry when needed.
  if (!input.empty()) {
    const ObjId cell = doc_map_entry_or_create(doc, cells, key);
    (void)doc.put(cell, "raw", std::string(input));
    return cell;
  }
  // An empty input on a missing entry writes nothing.
  const auto cell = doc_lookup_map(doc, cells, key);
  if (!cell) return std::nullopt;
  // An entry with a format keeps it and gets an empty "raw"; otherwise the whole entry is deleted
  // and nothing is returned.
  if (doc.get(*cell, "fmt")) {
    (void)doc.put(*cell, "raw", std::string());
    return cell;
  }
  (void)doc.delete_key(cells, key);
  return std::nullopt;
}

}  // namespace

void doc_write_cell_input(Document& doc, std::size_t index, std::uint32_t col, std::uint32_t row,
                          std::string_view input) {
  // Nothing is written when doc_cells_map gives no map.
  const auto cells = doc_cells_map(doc, index);
  if (!cells) return;
  (void)write_input(doc, *cells, cell_key(col, row), input);
}

void doc_write_cell_format(Document& doc, std::size_t index, std::uint32_t col, std::uint32_t row,
                           const NumberFormat& format) {
  const auto cells = doc_cells_map(doc, index);
  if (!cells) return;
  // The entry is made even for a cell without input, holding only "fmt".
  const ObjId cell = doc_map_entry_or_create(doc, *cells, cell_key(col, row));
  (void)doc.put(cell, "fmt", number_format_key(format));
}

void doc_write_cell_at(Document& doc, const ObjId& cells, std::uint32_t col, std::uint32_t row,
                       std::string_view input, const NumberFormat* format) {
  const std::string key = cell_key(col, row);
  auto cell = write_input(doc, cells, key, input);
  if (format == nullptr) return;
  // write_input deletes an entry left with neither input nor format, so with a format to put it is
  // made again. Example: clearing a cell that had no "fmt" while passing General deletes the
  // entry, then recreates it holding only "fmt".
  if (!cell) cell = doc_map_entry_or_create(doc, cells, key);
  (void)doc.put(*cell, "fmt", number_format_key(*format));
}

void doc_write_new_cells(Document& doc, std::size_t index, std::span<const NewCellWrite> cells) {
  if (cells.empty()) return;
  const auto map = doc_cells_map(doc, index);
  if (!map) return;
  // Any existing key sends every cell through doc_write_cell_at, where the format text is parsed
  // and written back through number_format_key; the batch below stores the text as given.
  if (!doc.keys(*map).empty()) {
    for (const NewCellWrite& cell : cells) {
      const NumberFormat format =
          cell.format_key != nullptr ? parse_number_format(*cell.format_key) : NumberFormat{};
      doc_write_cell_at(doc, *map, cell.col, cell.row, cell.input,
                        cell.format_key != nullptr ? &format : nullptr);
    }
    return;
  }
  // In an empty map, doc_write_cell_at makes a new map for a cell with an input or a format
  // and puts "raw" and then "fmt" into it; a cell with neither writes nothing.
  std::vector<std::string> keys;  // sized once: the entries view its strings
  std::vector<Document::NewMapPut> entries;
  std::vector<Document::FieldPut> fields;
  keys.reserve(cells.size());
  entries.reserve(cells.size());
  fields.reserve(cells.size() * 2);
  for (const NewCellWrite& cell : cells) {
    // A cell with neither input nor format is skipped, just as write_input on a missing entry
    // writes nothing.
    if (cell.input.empty() && cell.format_key == nullptr) continue;
    keys.push_back(cell_key(cell.col, cell.row));
    // count tells put_maps how many of the flattened fields, taken in order, belong to this entry.
    // Example: cell (0,0) with input "x" and cell (1,0) with only a format give fields raw, fmt
    // and entries ("0,0", 1), ("1,0", 1).
    std::uint32_t count = 0;
    if (!cell.input.empty()) {
      fields.push_back({"raw", std::string(cell.input)});
      ++count;
    }
    if (cell.format_key != nullptr) {
      fields.push_back({"fmt", *cell.format_key});
      ++count;
    }
    entries.push_back({keys.back(), count});
  }
  // The whole batch is one put_maps call; a false result goes to doc_expectation_failed.
  if (!doc.put_maps(*map, entries, fields)) doc_expectation_failed("new cells are written");
}

std::string doc_read_cell_input(const Document& doc, std::size_t index, std::uint32_t col,
                                std::uint32_t row) {
  // Empty text when the sheet, its cells map or the cell's entry is missing, or text_value finds
  // nothing under "raw".
  const auto cells = lookup_cells_map(doc, index);
  if (!cells) return {};
  const auto cell = doc_lookup_map(doc, *cells, cell_key(col, row));
  if (!cell) return {};
  return text_value(doc.get(*cell, "raw")).value_or(std::string());
}

}  // namespace quillo
