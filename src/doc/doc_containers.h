#pragma once
// The containers of the workbook document: "wb", its "sheets" list and "settings" map, and the
// maps of each sheet. Getters that create are for writers; lookups never change the document.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/crdt/document.h"

namespace quillo {

// Writers: get the container, or put a new empty one in place of a missing or wrong value.
zarn::crdt::ObjId doc_workbook_map(zarn::crdt::Document& doc);
zarn::crdt::ObjId doc_sheets_list(zarn::crdt::Document& doc);
zarn::crdt::ObjId doc_settings_map(zarn::crdt::Document& doc);
// The sheet's "cells" map, created when missing; nothing when the sheet is missing.
std::optional<zarn::crdt::ObjId> doc_cells_map(zarn::crdt::Document& doc, std::size_t index);
// The first map under the sheet's key, or a new one; nothing when the sheet is missing.
std::optional<zarn::crdt::ObjId> doc_sheet_submap_or_create(zarn::crdt::Document& doc,
                                                            std::size_t index,
                                                            std::string_view key);
// The current value under the key when it is a map, else a new empty map put there.
zarn::crdt::ObjId doc_map_entry_or_create(zarn::crdt::Document& doc, const zarn::crdt::ObjId& map,
                                          std::string_view key);

// Lookups.
std::optional<zarn::crdt::ObjId> doc_lookup_workbook_map(const zarn::crdt::Document& doc);
std::optional<zarn::crdt::ObjId> doc_lookup_sheets_list(const zarn::crdt::Document& doc);
std::optional<zarn::crdt::ObjId> doc_lookup_settings_map(const zarn::crdt::Document& doc);
// The sheet map at a list position: nothing past the end or when the entry is not a map. Every
// list entry keeps its own position, maps or not.
std::optional<zarn::crdt::ObjId> doc_sheet_map(const zarn::crdt::Document& doc, std::size_t index);
// The current value under the key when it is a map.
std::optional<zarn::crdt::ObjId> doc_lookup_map(const zarn::crdt::Document& doc,
                                                const zarn::crdt::ObjId& map, std::string_view key);
// Every concurrent map under the sheet's key ("charts", "comments", "comment_replies").
std::vector<zarn::crdt::ObjId> doc_sheet_submap(const zarn::crdt::Document& doc, std::size_t index,
                                                std::string_view key);
// Every concurrent value under the key that is a map, in the library's order.
std::vector<zarn::crdt::ObjId> object_ids_at_key(const zarn::crdt::Document& doc,
                                                 const zarn::crdt::ObjId& map,
                                                 std::string_view key);

// Stops the program when a write that cannot fail did fail.
[[noreturn]] void doc_expectation_failed(std::string_view expectation);

}  // namespace quillo
