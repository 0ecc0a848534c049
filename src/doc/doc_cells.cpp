#include "doc/doc_cells.h"

#include <limits>

#include <fmt/format.h>

#include "doc/doc_containers.h"
#include "doc/doc_values.h"
#include "model/number_text.h"

namespace quillo {

using zarn::crdt::Document;
using zarn::crdt::ObjId;

std::string cell_key(std::uint32_t col, std::uint32_t row) {
  return fmt::format("{},{}", col, row);
}

namespace {

std::optional<std::uint32_t> parse_key_part(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  const auto value = parse_unsigned(part);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<ObjId> lookup_cells_map(const Document& doc, std::size_t index) {
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return std::nullopt;
  return doc_lookup_map(doc, *sheet, "cells");
}

}  // namespace

std::optional<CellCoord> parse_cell_key(std::string_view key) {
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
  for (auto& key : doc.keys(*cells)) {
    if (const auto cell = parse_cell_key(key)) stored.push_back({std::move(key), *cell});
  }
  return stored;
}

void doc_delete_cell_key(Document& doc, std::size_t index, std::string_view key) {
  const auto cells = lookup_cells_map(doc, index);
  if (!cells || !doc.get(*cells, key)) return;
  (void)doc.delete_key(*cells, key);
}

namespace {

// The cells as stored, key by key in byte order: where two keys name one cell ("03,4" and
// "3,4"), the first one with an input gives the input and the first one with a format gives
// the format.
void read_cells_in_key_order(const Document& doc, const ObjId& cells, Currency default_currency,
                             SheetContents& contents) {
  for (const auto& key : doc.keys(cells)) {
    const auto coord = parse_cell_key(key);
    if (!coord) continue;
    const auto cell = doc_lookup_map(doc, cells, key);
    if (!cell) continue;
    if (auto raw = text_value(doc.get(*cell, "raw")); raw && !raw->empty()) {
      contents.raw_inputs.emplace(*coord, std::move(*raw));
    }
    if (const auto fmt = text_value(doc.get(*cell, "fmt"))) {
      const NumberFormat format = parse_number_format_key(*fmt, default_currency);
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
  // One walk over the map and one over each cell, in the document's order. Only when two keys
  // name the same cell does the order matter; then the sheet is read again in key order.
  bool same_cell_twice = false;
  doc.for_each_entry(*cells, [&](std::string_view key, const zarn::crdt::Value& value) {
    const auto coord = parse_cell_key(key);
    const auto* ref = std::get_if<zarn::crdt::ObjRef>(&value);
    if (!coord || ref == nullptr || ref->type != zarn::crdt::ObjType::Map) return;
    doc.for_each_entry(ref->id, [&](std::string_view field, const zarn::crdt::Value& stored) {
      const auto* text = std::get_if<std::string>(&stored);
      if (text == nullptr) return;
      if (field == "raw" && !text->empty()) {
        same_cell_twice |= !contents.raw_inputs.emplace(*coord, *text).second;
      } else if (field == "fmt") {
        const NumberFormat format = parse_number_format_key(*text, default_currency);
        if (format.kind != FormatKind::General) {
          same_cell_twice |= !contents.formats.emplace(*coord, format).second;
        }
      }
    });
  });
  if (same_cell_twice) {
    contents.raw_inputs.clear();
    contents.formats.clear();
    read_cells_in_key_order(doc, *cells, default_currency, contents);
  }
  return contents;
}

namespace {

// The input half of a cell write; the cell's map when it holds the input afterwards.
std::optional<ObjId> write_input(Document& doc, const ObjId& cells, const std::string& key,
                                 std::string_view input) {
  if (!input.empty()) {
    const ObjId cell = doc_map_entry_or_create(doc, cells, key);
    (void)doc.put(cell, "raw", std::string(input));
    return cell;
  }
  const auto cell = doc_lookup_map(doc, cells, key);
  if (!cell) return std::nullopt;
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
  const auto cells = doc_cells_map(doc, index);
  if (!cells) return;
  (void)write_input(doc, *cells, cell_key(col, row), input);
}

void doc_write_cell_format(Document& doc, std::size_t index, std::uint32_t col, std::uint32_t row,
                           const NumberFormat& format) {
  const auto cells = doc_cells_map(doc, index);
  if (!cells) return;
  const ObjId cell = doc_map_entry_or_create(doc, *cells, cell_key(col, row));
  (void)doc.put(cell, "fmt", number_format_key(format));
}

void doc_write_cell_at(Document& doc, const ObjId& cells, std::uint32_t col, std::uint32_t row,
                       std::string_view input, const NumberFormat* format) {
  const std::string key = cell_key(col, row);
  auto cell = write_input(doc, cells, key, input);
  if (format == nullptr) return;
  if (!cell) cell = doc_map_entry_or_create(doc, cells, key);
  (void)doc.put(*cell, "fmt", number_format_key(*format));
}

std::string doc_read_cell_input(const Document& doc, std::size_t index, std::uint32_t col,
                                std::uint32_t row) {
  const auto cells = lookup_cells_map(doc, index);
  if (!cells) return {};
  const auto cell = doc_lookup_map(doc, *cells, cell_key(col, row));
  if (!cell) return {};
  return text_value(doc.get(*cell, "raw")).value_or(std::string());
}

}  // namespace quillo
