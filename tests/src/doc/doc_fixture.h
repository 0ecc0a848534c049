#pragma once
// A small workbook document for the layout tests, and raw access for writing what the layer
// itself never would.

#include <cstdint>
#include <string>
#include <string_view>

#include "doc/doc_containers.h"
#include "doc/doc_sheets.h"
#include "runtime/crdt/document.h"

namespace quillo::testing {

using zarn::crdt::Document;
using zarn::crdt::ObjId;
using zarn::crdt::ObjType;

inline constexpr std::string_view kSheetA = "11111111-1111-4111-8111-111111111111";
inline constexpr std::string_view kSheetB = "22222222-2222-4222-8222-222222222222";

inline Document workbook_with_sheets(std::initializer_list<std::string_view> ids) {
  Document doc;
  int n = 0;
  for (const auto id : ids) doc_append_sheet(doc, "S" + std::to_string(++n), id);
  doc.commit();
  return doc;
}

inline ObjId sheet_map(const Document& doc, std::size_t index) {
  return *doc_sheet_map(doc, index);
}

// The map under `key` of `parent`, created when missing.
inline ObjId raw_map(Document& doc, const ObjId& parent, std::string_view key) {
  return doc_map_entry_or_create(doc, parent, key);
}

}  // namespace quillo::testing
