/*
 * Reads and edits the workbook's sheets, each addressed by its position in "sheets". Readers only
 * look; writers find or create containers through the doc_containers getters and leave committing
 * to the caller, except doc_settle_sheets_after_merge, which commits its own repair. Moving,
 * duplicating and taking in another document's sheets all pass a SheetCopy read with
 * read_sheet_copy and written into a fresh sheet map with write_sheet_copy, so a copy holds only
 * what the readers return. The merge repair first folds away entries sharing an identity, then
 * renames name clashes between kept and taken-in sheets.
 */
#include "doc/doc_sheets.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "doc/annotations.h"
#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_containers.h"
#include "doc/doc_values.h"
#include "model/unicode.h"
#include "model/unique_names.h"

namespace quillo {

using zarn::crdt::Document;
using zarn::crdt::ObjId;
using zarn::crdt::ObjType;

namespace {

// Copies are written through the layer's own readers and writers, so a copy holds what a
// reader sees: canonical formats, valid charts and threads, replies in "comment_replies".
struct SheetCopy {
  // Name, raw inputs and formats of the cells, as doc_read_sheet gives them.
  SheetContents contents;
  std::optional<std::uint32_t> color;
  std::vector<ChartRecord> charts;
  std::vector<CommentThread> threads;
};

// Every part is read with the same fixed Currency::USD argument, whatever the document's settings
// say.
SheetCopy read_sheet_copy(const Document& doc, std::size_t index) {
  return {doc_read_sheet(doc, index, Currency::USD), doc_read_sheet_color(doc, index),
          doc_read_charts(doc, index), doc_read_comments(doc, index)};
}

// Callers create the sheet at `index` first. Inputs go before formats, then charts, threads with
// their replies, and a colour only when the source had one.
void write_sheet_copy(Document& doc, std::size_t index, const SheetCopy& copy) {
  for (const auto& [cell, input] : copy.contents.raw_inputs) {
    doc_write_cell_input(doc, index, cell.col, cell.row, input);
  }
  for (const auto& [cell, format] : copy.contents.formats) {
    doc_write_cell_format(doc, index, cell.col, cell.row, format);
  }
  for (const auto& chart : copy.charts) doc_write_chart(doc, index, chart);
  for (const auto& thread : copy.threads) doc_write_comment(doc, index, thread);
  if (copy.color) doc_write_sheet_color(doc, index, copy.color);
}

ObjId insert_sheet_map(Document& doc, const ObjId& sheets, std::size_t position) {
  auto created = doc.insert_object(sheets, position, ObjType::Map);
  if (!created) doc_expectation_failed("insert_object at a freshly-verified index never fails");
  return *created;
}

void put_new_object(Document& doc, const ObjId& map, std::string_view key) {
  if (!doc.put_object(map, key, ObjType::Map)) {
    doc_expectation_failed("put_object on a freshly-verified object never fails");
  }
}

}  // namespace

std::size_t doc_lookup_sheet_count(const Document& doc) {
  const auto sheets = doc_lookup_sheets_list(doc);
  return sheets ? doc.length(*sheets) : 0;
}

std::size_t doc_sheet_count(const Document& doc) {
  return doc_lookup_sheet_count(doc);
}

bool doc_has_no_sheets(const Document& doc) {
  return doc_sheet_count(doc) == 0;
}

// A non-map entry, or an empty or non-text name, gets the default: the entry at position 2 becomes
// "Sheet3". Every entry gets a name, so the result lines up with positions.
std::vector<std::string> doc_sheet_names(const Document& doc) {
  const std::size_t count = doc_sheet_count(doc);
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<std::string> name;
    if (const auto sheet = doc_sheet_map(doc, i)) name = text_value(doc.get(*sheet, "name"));
    names.push_back(name && !name->empty() ? std::move(*name) : fmt::format("Sheet{}", i + 1));
  }
  return names;
}

std::optional<std::string> doc_sheet_identity(const Document& doc, std::size_t index) {
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return std::nullopt;
  if (auto id = text_value(doc.get(*sheet, "resource_id"))) return id;
  // doc_insert_sheet_at stores this same text when given no identity, so a sheet reads the same
  // identity whether or not "resource_id" was written.
  return sheet->text();
}

std::vector<std::string> doc_sheet_identities(const Document& doc) {
  const std::size_t count = doc_lookup_sheet_count(doc);
  std::vector<std::string> identities;
  identities.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    identities.push_back(doc_sheet_identity(doc, i).value_or(std::string()));
  }
  return identities;
}

std::optional<std::size_t> doc_resolve_sheet_identity(const Document& doc,
                                                      std::string_view identity) {
  const std::size_t count = doc_lookup_sheet_count(doc);
  for (std::size_t i = 0; i < count; ++i) {
    if (doc_sheet_identity(doc, i) == identity) return i;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> doc_read_sheet_color(const Document& doc, std::size_t index) {
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return std::nullopt;
  const auto number = number_value(doc.get(*sheet, "color"));
  if (!number) return std::nullopt;
  // doc_write_sheet_color stores the colour as a 64-bit integer, so 0xFF0000 is stored as 16711680
  // and reads back as 0xFF0000; the cast keeps the low 32 bits.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*number));
}

std::vector<std::optional<std::uint32_t>> doc_sheet_colors(const Document& doc) {
  const std::size_t count = doc_sheet_count(doc);
  std::vector<std::optional<std::uint32_t>> colors;
  colors.reserve(count);
  for (std::size_t i = 0; i < count; ++i) colors.push_back(doc_read_sheet_color(doc, i));
  return colors;
}

std::size_t doc_read_active_sheet(const Document& doc) {
  const std::size_t count = doc_sheet_count(doc);
  const auto wb = doc_lookup_workbook_map(doc);
  if (!wb || count == 0) return 0;
  const auto active = number_value(doc.get(*wb, "active"));
  if (!active || *active < 0) return 0;
  // With 3 sheets a stored 7 answers 2; a missing, non-numeric or negative value answers 0.
  return std::min(static_cast<std::size_t>(*active), count - 1);
}

std::size_t doc_insert_sheet_at(Document& doc, std::size_t position, std::string_view name,
                                std::string_view identity) {
  const ObjId sheets = doc_sheets_list(doc);
  // A position past the end appends: 10 with 3 sheets inserts at 3 and answers 3.
  const std::size_t at = std::min(position, doc.length(sheets));
  const ObjId sheet = insert_sheet_map(doc, sheets, at);
  (void)doc.put(sheet, "resource_id", identity.empty() ? sheet.text() : std::string(identity));
  (void)doc.put(sheet, "name", std::string(name));
  // Each sub-map is created empty here, so later readers and writers of the sheet find it in
  // place.
  for (const char* key : {"cells", "charts", "comments", "comment_replies"}) {
    put_new_object(doc, sheet, key);
  }
  return at;
}

void doc_append_sheet(Document& doc, std::string_view name, std::string_view identity) {
  const ObjId sheets = doc_sheets_list(doc);
  doc_insert_sheet_at(doc, doc.length(sheets), name, identity);
}

void doc_append_sheet_without_identity(Document& doc, std::string_view name) {
  doc_append_sheet(doc, name, {});
}

void doc_rename_sheet(Document& doc, std::size_t index, std::string_view name) {
  if (const auto sheet = doc_sheet_map(doc, index))
    (void)doc.put(*sheet, "name", std::string(name));
}

void doc_write_sheet_color(Document& doc, std::size_t index, std::optional<std::uint32_t> color) {
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return;
  if (color) {
    (void)doc.put(*sheet, "color", std::int64_t{*color});
  } else {
    (void)doc.delete_key(*sheet, "color");
  }
}

bool doc_delete_sheet(Document& doc, std::size_t index) {
  const auto sheets = doc_lookup_sheets_list(doc);
  if (!sheets) return false;
  const std::size_t count = doc.length(*sheets);
  // With one sheet or none, or an index out of range, nothing is removed; false also comes back
  // when the library's delete fails.
  if (count < 2 || index >= count) return false;
  return doc.delete_index(*sheets, index).has_value();
}

void doc_move_sheet(Document& doc, std::size_t from, std::size_t to) {
  const std::size_t count = doc_sheet_count(doc);
  if (from == to || from >= count || to >= count) return;
  // Everything is read before the delete, since the old entry and its contents go with it.
  const SheetCopy copy = read_sheet_copy(doc, from);
  const auto identity = doc_sheet_identity(doc, from);
  const ObjId sheets = doc_sheets_list(doc);
  (void)doc.delete_index(sheets, from);
  // After the delete the list has count - 1 entries and `to` is at most that, so the new map lands
  // exactly at `to`, where write_sheet_copy then writes: moving 0 to 2 of 3 sheets deletes
  // position 0 and inserts at 2, the end.
  const ObjId sheet = insert_sheet_map(doc, sheets, std::min(to, doc.length(sheets)));
  // The old identity is stored explicitly, since the new map has a new object id; two concurrent
  // moves thus leave two entries of one identity for doc_settle_sheets_after_merge to fold.
  if (identity) (void)doc.put(sheet, "resource_id", *identity);
  (void)doc.put(sheet, "name", copy.contents.name);
  // Only "cells" is put here, not the four sub-maps doc_insert_sheet_at creates.
  put_new_object(doc, sheet, "cells");
  write_sheet_copy(doc, to, copy);
}

namespace {

// The cells and formats of the sheet at `from` that the sheet at `into` lacks.
void fold_missing_cells(Document& doc, std::size_t into, std::size_t from) {
  const SheetContents kept = doc_read_sheet(doc, into, Currency::USD);
  const SheetContents other = doc_read_sheet(doc, from, Currency::USD);
  for (const auto& [cell, input] : other.raw_inputs) {
    // A cell the kept sheet has no input for takes the other's input; formats are checked on their
    // own, so a cell can take only its format.
    if (!kept.raw_inputs.contains(cell)) doc_write_cell_input(doc, into, cell.col, cell.row, input);
  }
  for (const auto& [cell, format] : other.formats) {
    if (!kept.formats.contains(cell)) {
      doc_write_cell_format(doc, into, cell.col, cell.row, format);
    }
  }
}

// Where one name (ignoring case) is used by a kept sheet and by one taken in, every sheet of
// that name after the first in list order is renamed "{name} (2)" and on. List order is the
// same in every process that holds the same history, so two processes that each take in the
// other's sheets rename the same one to the same name instead of one each.
bool name_taken_in_sheets_apart(Document& doc, const std::vector<std::string>& kept_identities) {
  const std::unordered_set<std::string> kept(kept_identities.begin(), kept_identities.end());
  const std::vector<std::string> names = doc_sheet_names(doc);
  const std::vector<std::string> identities = doc_sheet_identities(doc);
  struct Sides {
    bool kept = false;
    bool taken_in = false;
  };
  std::unordered_map<std::string, Sides> by_name;
  std::vector<std::string> lowered;
  lowered.reserve(names.size());
  UniqueNames taken;
  for (std::size_t i = 0; i < names.size(); ++i) {
    lowered.push_back(to_lower_full(names[i]));
    taken.take(names[i]);
    Sides& sides = by_name[lowered[i]];
    (kept.contains(identities[i]) ? sides.kept : sides.taken_in) = true;
  }
  bool renamed = false;
  std::unordered_set<std::string> first_seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Sides& sides = by_name[lowered[i]];
    // Names used on one side only are left alone, and the first entry of each clashing name keeps
    // it; any later one, kept or taken in, is renamed. Kept "Sheet1" at 0 and taken-in "sheet1" at
    // 1 rename position 1; with the order swapped, the kept one is renamed.
    if (!sides.kept || !sides.taken_in || first_seen.insert(lowered[i]).second) continue;
    doc_rename_sheet(doc, i, taken.claim(names[i]));
    renamed = true;
  }
  return renamed;
}

}  // namespace

bool doc_settle_sheets_after_merge(Document& doc, const std::vector<std::string>& kept_identities) {
  const auto sheets = doc_lookup_sheets_list(doc);
  if (!sheets) return false;
  bool changed = false;
  std::unordered_map<std::string, std::size_t> first_at;
  // The loop advances only past a kept entry, since after a delete the next entry has shifted into
  // position i. Deletes happen only at i, past every recorded first position, so first_at stays
  // valid: identities a, b, a fold position 2 into 0 and leave a, b.
  for (std::size_t i = 0; i < doc.length(*sheets);) {
    const auto identity = doc_sheet_identity(doc, i);
    // Entries that are not maps have no identity and stay as they are.
    if (!identity) {
      ++i;
      continue;
    }
    const auto [first, added] = first_at.try_emplace(*identity, i);
    if (added) {
      ++i;
      continue;
    }
    fold_missing_cells(doc, first->second, i);
    (void)doc.delete_index(*sheets, i);
    changed = true;
  }
  if (doc.length(*sheets) == 0) {
    doc_append_sheet_without_identity(doc, "Sheet1");
    changed = true;
  }
  if (name_taken_in_sheets_apart(doc, kept_identities)) changed = true;
  if (changed) doc.commit();
  return changed;
}

std::optional<std::size_t> doc_append_sheets_from(Document& doc, const Document& from) {
  // Captured before anything is appended, so the renaming compares against the sheets `doc` had.
  const std::vector<std::string> kept = doc_sheet_identities(doc);
  std::optional<std::size_t> last;
  const std::vector<std::string> names = doc_sheet_names(from);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Non-map entries of `from` are skipped; `names` stays indexed by position in `from`.
    if (!doc_sheet_map(from, i)) continue;
    const SheetCopy copy = read_sheet_copy(from, i);
    std::string identity = doc_sheet_identity(from, i).value_or(std::string());
    // The check also sees sheets appended earlier in this loop, so a second sheet of `from` with
    // the same identity gets a new one too; an empty identity makes doc_append_sheet store the new
    // map's object id.
    if (!identity.empty() && doc_resolve_sheet_identity(doc, identity)) identity.clear();
    doc_append_sheet(doc, names[i], identity);
    last = doc_sheet_count(doc) - 1;
    write_sheet_copy(doc, *last, copy);
  }
  // Whether any sheet was renamed is not reported, and nothing here is committed.
  if (last) name_taken_in_sheets_apart(doc, kept);
  return last;
}

std::optional<std::size_t> doc_duplicate_sheet(Document& doc, std::size_t index,
                                               std::string_view new_identity) {
  // The copy is read before the insert. Inserting at index + 1 leaves the source at `index`, and
  // index + 1 is at most the count, so the clamp in doc_insert_sheet_at never moves it; an empty
  // new_identity gives the copy its map's object id.
  if (!doc_sheet_map(doc, index)) return std::nullopt;
  const SheetCopy copy = read_sheet_copy(doc, index);
  const std::string name = fmt::format("{} copy", copy.contents.name);
  const std::size_t position = doc_insert_sheet_at(doc, index + 1, name, new_identity);
  write_sheet_copy(doc, position, copy);
  return position;
}

}  // namespace quillo
