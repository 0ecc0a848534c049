#pragma once
// Sheets of the workbook document: the list "sheets" of "wb", each a map with "resource_id",
// "name", "color", "cells", "charts", "comments" and "comment_replies". Sheets are addressed by
// list position; actions carry identities and resolve them to a position first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/crdt/document.h"

namespace quillo {

// Number of entries of "sheets"; readers create nothing and answer 0 for a missing list.
std::size_t doc_sheet_count(const zarn::crdt::Document& doc);
std::size_t doc_lookup_sheet_count(const zarn::crdt::Document& doc);
bool doc_has_no_sheets(const zarn::crdt::Document& doc);

// Names in list order; an entry without a usable name is "Sheet{n}", n counted from 1.
std::vector<std::string> doc_sheet_names(const zarn::crdt::Document& doc);

// Its "resource_id" text, else the text of the sheet map's object id; nothing for a missing
// sheet or an entry that is not a map.
std::optional<std::string> doc_sheet_identity(const zarn::crdt::Document& doc, std::size_t index);
// The identity of every sheet, in list order (empty for an entry that is not a map).
std::vector<std::string> doc_sheet_identities(const zarn::crdt::Document& doc);
// The lowest position whose identity equals the text exactly.
std::optional<std::size_t> doc_resolve_sheet_identity(const zarn::crdt::Document& doc,
                                                      std::string_view identity);

std::optional<std::uint32_t> doc_read_sheet_color(const zarn::crdt::Document& doc,
                                                  std::size_t index);
std::vector<std::optional<std::uint32_t>> doc_sheet_colors(const zarn::crdt::Document& doc);

// The legacy "active" index of "wb", clamped to the sheets there are (0 when unusable).
std::size_t doc_read_active_sheet(const zarn::crdt::Document& doc);

// An empty identity stores the text of the new sheet map's object id instead.
void doc_append_sheet(zarn::crdt::Document& doc, std::string_view name, std::string_view identity);
void doc_append_sheet_without_identity(zarn::crdt::Document& doc, std::string_view name);
// Inserts at min(position, count); answers the position used.
std::size_t doc_insert_sheet_at(zarn::crdt::Document& doc, std::size_t position,
                                std::string_view name, std::string_view identity);

void doc_rename_sheet(zarn::crdt::Document& doc, std::size_t index, std::string_view name);
// No colour deletes "color".
void doc_write_sheet_color(zarn::crdt::Document& doc, std::size_t index,
                           std::optional<std::uint32_t> color);
// Never removes the last sheet; answers whether an entry was removed.
bool doc_delete_sheet(zarn::crdt::Document& doc, std::size_t index);
// Copies the sheet into a new entry at `to` (counted without the sheet) and removes the old one.
void doc_move_sheet(zarn::crdt::Document& doc, std::size_t from, std::size_t to);
// Appends a copy of every sheet of `from` (name, cells, formats, colour, charts, comments), each
// under its own identity unless `doc` already has that one, and named apart from the sheets
// `doc` had as a merge names them; answers the last new position, or nothing when `from` has no
// sheets. Sized by the documents alone, never by import limits: it
// takes a saved workbook back into a running one.
std::optional<std::size_t> doc_append_sheets_from(zarn::crdt::Document& doc,
                                                  const zarn::crdt::Document& from);
// Copies the sheet, named "{} copy", right after itself; answers the new position.
std::optional<std::size_t> doc_duplicate_sheet(zarn::crdt::Document& doc, std::size_t index,
                                               std::string_view new_identity);

// Puts right what concurrent sheet edits can leave after a merge: a sheet identity listed more
// than once keeps its first entry, which takes the cells and formats only the later copies hold
// before they go (two moves of one sheet each copy it), and a workbook whose sheets were all
// deleted gets one blank sheet. Sheets taken in (those whose identities are not among
// `kept_identities`, the document's before the merge) that share a name with a kept sheet, as
// two first starts' "Sheet1" do, are told apart: after the first in list order, each is
// renamed "{name} (2)" and on. Names shared on one side alone stay as the user chose them.
// The repair is committed as a change of its own; answers whether there was anything to
// repair.
bool doc_settle_sheets_after_merge(zarn::crdt::Document& doc,
                                   const std::vector<std::string>& kept_identities);

}  // namespace quillo
