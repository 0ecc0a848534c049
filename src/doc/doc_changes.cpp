/*
 * Turns the document's writes since given heads into the cells each sheet may have had written, or
 * nothing when any write falls outside cells and annotations. Classifier gives each written object
 * a role by climbing through made_at to a sheet or its "cells" map, caching every answer in roles_
 * so later writes to the same object need no climb. doc_cells_written_since sorts each write by
 * its object's role and key, and doc_read_stored_cell rereads one cell as doc_read_sheet would.
 */
#include "doc/doc_changes.h"

#include <array>
#include <map>
#include <utility>

#include "doc/doc_cells.h"
#include "doc/doc_containers.h"
#include "doc/doc_sheets.h"
#include "doc/doc_values.h"

namespace quillo {

using zarn::crdt::Document;
using zarn::crdt::ObjId;

namespace {

using ObjKey = std::pair<std::uint64_t, zarn::crdt::ActorId>;
ObjKey obj_key(const ObjId& id) {
  return {id.counter, id.actor};
}

// What an object of the document is to the sheets.
struct Role {
  // Other marks anything not tied to a sheet's cells or annotations; doc_cells_written_since gives
  // up on it.
  enum Kind { Other, Cells, Sheet, Annotation, CellMap } kind = Other;
  std::size_t sheet = 0;
  std::optional<CellCoord> cell;  // CellMap: the cell it holds
};

class Classifier {
 public:
  // Seeds the two roles known without a climb: each sheet map and its "cells" map, by sheet index.
  explicit Classifier(const Document& doc) : doc_(doc) {
    const std::size_t count = doc_sheet_count(doc);
    for (std::size_t i = 0; i < count; ++i) {
      const auto sheet = doc_sheet_map(doc, i);
      if (!sheet) continue;
      roles_[obj_key(*sheet)] = {Role::Sheet, i, std::nullopt};
      if (const auto cells = doc_lookup_map(doc, *sheet, "cells")) {
        roles_[obj_key(*cells)] = {Role::Cells, i, std::nullopt};
      }
    }
  }

  // Follows the objects up to the sheet they belong to; a few levels at most.
  Role role(const ObjId& id, int depth = 0) {
    if (id.is_root()) return {};
    if (const auto found = roles_.find(obj_key(id)); found != roles_.end()) return found->second;
    Role out;
    // Past depth 8, or for an object with no creation record, the role stays Other.
    if (const auto made = doc_.made_at(id); made && depth < 8) {
      const Role parent = role(made->object, depth + 1);
      if (parent.kind == Role::Cells) {
        const auto cell = parse_cell_key(made->key);
        // Only a map under the canonical key is a CellMap: one under "03,4" stays Other, so a
        // write inside it makes doc_cells_written_since give up.
        out = cell && cell_key(cell->col, cell->row) == made->key
                  ? Role{Role::CellMap, parent.sheet, cell}
                  : Role{};
      } else if (parent.kind == Role::Sheet && is_annotation_key(made->key)) {
        out = {Role::Annotation, parent.sheet, std::nullopt};
      } else if (parent.kind == Role::Annotation) {
        // Objects nested anywhere below an annotation map share its role and sheet.
        out = parent;
      }
    }
    // Other results are cached as well, so an unknown object is climbed once.
    roles_[obj_key(id)] = out;
    return out;
  }

  static bool is_annotation_key(std::string_view key) {
    return key == "charts" || key == "comments" || key == "comment_replies";
  }

 private:
  const Document& doc_;
  std::map<ObjKey, Role> roles_;
};

}  // namespace

std::optional<std::vector<SheetCellsWritten>> doc_cells_written_since(
    const Document& doc, std::span<const zarn::crdt::ChangeHash> heads) {
  auto written = doc.written_since(heads);
  if (!written) return std::nullopt;
  Classifier classifier(doc);
  std::map<std::size_t, std::vector<CellCoord>> cells;
  for (const Document::Written& w : *written) {
    const Role role = classifier.role(w.object);
    switch (role.kind) {
      case Role::Cells: {
        // A write to a key of "cells" itself puts or deletes a whole cell entry. A key that does
        // not parse is ignored; "03,4" parses but is not canonical, so the result is nothing.
        const auto cell = parse_cell_key(w.key);
        if (!cell) break;  // no reader takes it for a cell
        if (cell_key(cell->col, cell->row) != w.key) return std::nullopt;
        cells[role.sheet].push_back(*cell);
        break;
      }
      case Role::CellMap:
        // A write to "raw" or "fmt" inside a cell's map names the cell its role carries.
        cells[role.sheet].push_back(*role.cell);
        break;
      case Role::Sheet:
        // Making a "charts", "comments" or "comment_replies" map on a sheet is allowed; any other
        // sheet key, such as "name", gives nothing.
        if (!Classifier::is_annotation_key(w.key)) return std::nullopt;
        break;
      case Role::Annotation:
        break;
      case Role::Other:
        return std::nullopt;
    }
  }
  std::vector<SheetCellsWritten> out;
  // std::map yields sheets in rising index order; each list keeps write order, repeats included.
  for (auto& [sheet, list] : cells) out.push_back({sheet, std::move(list)});
  return out;
}

StoredCell doc_read_stored_cell(const Document& doc, std::size_t index, CellCoord cell,
                                Currency default_currency) {
  // A missing sheet, cells map or entry leaves raw empty and format empty.
  StoredCell out{cell, {}, std::nullopt};
  const auto sheet = doc_sheet_map(doc, index);
  if (!sheet) return out;
  const auto cells = doc_lookup_map(doc, *sheet, "cells");
  if (!cells) return out;
  // Only the canonical key is looked up, matching doc_cells_written_since, which gives up on any
  // other.
  const auto map = doc_lookup_map(doc, *cells, cell_key(cell.col, cell.row));
  if (!map) return out;
  if (auto raw = text_value(doc.get(*map, "raw"))) out.raw = std::move(*raw);
  if (const auto fmt = text_value(doc.get(*map, "fmt"))) {
    const NumberFormat format = parse_number_format_key(*fmt, default_currency);
    if (format.kind != FormatKind::General) out.format = format;
  }
  return out;
}

}  // namespace quillo
