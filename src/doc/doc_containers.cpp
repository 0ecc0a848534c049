/*
 * Finds the workbook's containers by path from the root ("wb", then "sheets" or "settings", then a
 * sheet by list position), either only reading or creating what a writer needs. Every creating
 * getter goes through object_or_create, which keeps a current value of the right kind and
 * otherwise puts a new empty object under the key. doc_workbook_map starts each writer path, so a
 * document with no history at all first takes the shared first change before anything is created.
 */
#include "doc/doc_containers.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "doc/doc_root.h"
#include "doc/doc_values.h"

namespace quillo {

using zarn::crdt::Document;
using zarn::crdt::ObjId;
using zarn::crdt::ObjType;

// Prints the message to stderr and aborts, so control never returns to the caller.
void doc_expectation_failed(std::string_view expectation) {
  fmt::print(stderr, "{}\n", expectation);
  std::abort();
}

namespace {

ObjId put_fresh_object(Document& doc, const ObjId& parent, std::string_view key, ObjType type) {
  auto created = doc.put_object(parent, key, type);
  if (!created) doc_expectation_failed("put_object on a freshly-verified object never fails");
  return *created;
}

// Only the current value is checked: a value of the wrong kind, such as text under "wb", is
// replaced by the new object. Any type other than Map is checked as a list.
ObjId object_or_create(Document& doc, const ObjId& parent, std::string_view key, ObjType type) {
  const auto current = doc.get(parent, key);
  const auto found = type == ObjType::Map ? map_value(current) : list_value(current);
  if (found) return *found;
  return put_fresh_object(doc, parent, key, type);
}

}  // namespace

ObjId doc_workbook_map(Document& doc) {
  // A workbook begun from nothing starts from the shared first change, so that it merges with
  // any other begun the same way.
  if (!doc.get(ObjId::root(), "wb") && doc.heads().empty() && doc.pending_operations() == 0) {
    (void)doc.take_history(doc_shared_root());
  }
  // A document that was empty now holds the shared "wb" and finds it here; one with history but no
  // "wb" gets a map of its own.
  return object_or_create(doc, ObjId::root(), "wb", ObjType::Map);
}

ObjId doc_sheets_list(Document& doc) {
  const ObjId wb = doc_workbook_map(doc);
  return object_or_create(doc, wb, "sheets", ObjType::List);
}

ObjId doc_settings_map(Document& doc) {
  const ObjId wb = doc_workbook_map(doc);
  return object_or_create(doc, wb, "settings", ObjType::Map);
}

std::optional<ObjId> doc_cells_map(Document& doc, std::size_t index) {
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return std::nullopt;
  return object_or_create(doc, *sheet, "cells", ObjType::Map);
}

// Unlike doc_cells_map, this looks at every concurrent value and takes the first map among them,
// so a map is kept even when a concurrent non-map value wins the plain get.
std::optional<ObjId> doc_sheet_submap_or_create(Document& doc, std::size_t index,
                                                std::string_view key) {
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return std::nullopt;
  const auto maps = object_ids_at_key(doc, *sheet, key);
  if (!maps.empty()) return maps.front();
  return put_fresh_object(doc, *sheet, key, ObjType::Map);
}

ObjId doc_map_entry_or_create(Document& doc, const ObjId& map, std::string_view key) {
  return object_or_create(doc, map, key, ObjType::Map);
}

std::optional<ObjId> doc_lookup_workbook_map(const Document& doc) {
  return map_value(doc.get(ObjId::root(), "wb"));
}

std::optional<ObjId> doc_lookup_sheets_list(const Document& doc) {
  const auto wb = doc_lookup_workbook_map(doc);
  if (!wb) return std::nullopt;
  return list_value(doc.get(*wb, "sheets"));
}

std::optional<ObjId> doc_lookup_settings_map(const Document& doc) {
  const auto wb = doc_lookup_workbook_map(doc);
  if (!wb) return std::nullopt;
  return map_value(doc.get(*wb, "settings"));
}

std::optional<ObjId> doc_sheet_map(const Document& doc, std::size_t index) {
  const auto sheets = doc_lookup_sheets_list(doc);
  if (!sheets) return std::nullopt;
  return map_value(doc.get(*sheets, index));
}

std::optional<ObjId> doc_lookup_map(const Document& doc, const ObjId& map, std::string_view key) {
  return map_value(doc.get(map, key));
}

std::vector<ObjId> doc_sheet_submap(const Document& doc, std::size_t index, std::string_view key) {
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return {};
  return object_ids_at_key(doc, *sheet, key);
}

// Non-map values are dropped, so an empty result means no map at all under the key.
std::vector<ObjId> object_ids_at_key(const Document& doc, const ObjId& map, std::string_view key) {
  std::vector<ObjId> ids;
  for (const auto& value : doc.get_all(map, key)) {
    if (auto id = map_value(value)) ids.push_back(*id);
  }
  return ids;
}

}  // namespace quillo
