#include "app/sheet_derivation.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "doc/doc_cells.h"
#include "formula/format_inference.h"
#include "model/display_text.h"

namespace quillo {

namespace {

// With no stored format a formula could take its own from, only the functions that make a
// date or time give one: most formulas need not be parsed again.
bool any_format_to_infer_from(const FormatMap& stored) {
  return std::ranges::any_of(stored, [](const auto& entry) {
    return inferred_format_of(entry.second).kind != InferredFormat::Kind::None;
  });
}

}  // namespace

FormatMap formats_with_inferred(const SheetContents& contents) {
  FormatMap formats = contents.formats;
  const FormatLookup stored(contents.formats);
  const bool any_inferable = any_format_to_infer_from(contents.formats);
  for (const auto& [cell, raw] : contents.raw_inputs) {
    if (raw.empty() || raw.front() != '=') continue;
    if (contents.formats.contains(cell)) continue;
    if (!any_inferable && !may_name_format_function(raw)) continue;
    if (auto inferred = infer_formula_result_format(std::string_view(raw).substr(1), stored)) {
      formats.emplace(cell, *inferred);
    }
  }
  return formats;
}

namespace {

// A cheap filter: every formula that calls NOW or TODAY passes, and a few others too.
bool formula_may_read_clock(std::string_view raw) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (std::size_t i = 0; i + 3 <= raw.size(); ++i) {
    const char c = upper(raw[i]);
    if (c == 'N' && upper(raw[i + 1]) == 'O' && upper(raw[i + 2]) == 'W') return true;
    if (c == 'T' && i + 5 <= raw.size() && upper(raw[i + 1]) == 'O' && upper(raw[i + 2]) == 'D' &&
        upper(raw[i + 3]) == 'A' && upper(raw[i + 4]) == 'Y') {
      return true;
    }
  }
  return false;
}

}  // namespace

SheetDerivation derive_sheet(SheetContents contents) {
  SheetDerivation sheet;
  for (const auto& [cell, raw] : contents.raw_inputs) {
    if (!raw.empty() && raw.front() == '=' && formula_may_read_clock(raw)) {
      sheet.may_read_clock = true;
      break;
    }
  }
  sheet.values = evaluate_sheet(contents.raw_inputs);
  sheet.formats = formats_with_inferred(contents);
  sheet.contents = std::move(contents);
  return sheet;
}

SheetDerivation derive_sheet(const zarn::crdt::Document& doc, std::size_t index,
                             Currency currency) {
  return derive_sheet(doc_read_sheet(doc, index, currency));
}

namespace {

bool row_major(CellCoord a, CellCoord b) {
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}

void sort_unique(std::vector<CellCoord>& cells) {
  std::sort(cells.begin(), cells.end(), row_major);
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// The same for cells that mostly come in order already (a recalculation lists its cells so):
// only the rest is sorted, and what of it the ordered part lacks is merged in. The rest is
// mostly the written cells, which the recalculation lists too, so usually nothing moves.
void sort_mostly_sorted(std::vector<CellCoord>& cells) {
  const auto sorted_end = std::is_sorted_until(cells.begin(), cells.end(), row_major);
  std::sort(sorted_end, cells.end(), row_major);
  const auto missing = std::remove_if(sorted_end, cells.end(), [&](CellCoord cell) {
    return std::binary_search(cells.begin(), sorted_end, cell, row_major);
  });
  cells.erase(missing, cells.end());
  std::inplace_merge(cells.begin(), sorted_end, cells.end(), row_major);
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// Hands `visit` each cell with input, by row then column, with its shown text.
template <class Visit>
void walk_projected_cells(const SheetDerivation& sheet, Visit&& visit) {
  const SheetInputs& raw_inputs = sheet.contents.raw_inputs;
  const auto project = [&](CellCoord cell, const std::string& raw) {
    std::string shown;
    if (const CellValue* value = sheet.values.find(cell.col, cell.row)) {
      const auto format = sheet.formats.find(cell);
      shown = format_cell_value(*value,
                                format == sheet.formats.end() ? NumberFormat{} : format->second);
    }
    visit(ProjectedCell(raw, shown, cell.col, cell.row));
  };
  // A sheet written row by row (an import, a generated file) keeps its inputs in that order
  // and is walked as it stands; other inputs are put in that order first.
  if (std::ranges::is_sorted(raw_inputs, row_major,
                             [](const auto& entry) { return entry.first; })) {
    for (const auto& [cell, raw] : raw_inputs) project(cell, raw);
    return;
  }
  std::vector<std::pair<CellCoord, const std::string*>> inputs;
  inputs.reserve(raw_inputs.size());
  for (const auto& [cell, raw] : raw_inputs) inputs.emplace_back(cell, &raw);
  std::ranges::sort(inputs, row_major, [](const auto& input) { return input.first; });
  for (const auto& [cell, raw] : inputs) project(cell, *raw);
}

}  // namespace

void for_each_projected_cell(const SheetDerivation& sheet,
                             const std::function<void(const ProjectedCell&)>& visit) {
  walk_projected_cells(sheet, visit);
}

ProjectedSheet project_sheet(std::string identity, const SheetDerivation& sheet) {
  std::vector<ProjectedCell> cells;
  cells.reserve(sheet.contents.raw_inputs.size());
  walk_projected_cells(sheet, [&](ProjectedCell&& cell) { cells.push_back(std::move(cell)); });
  return ProjectedSheet{std::move(identity), sheet.contents.name, CopyOnWrite(std::move(cells)),
                        nullptr};
}

}  // namespace quillo

namespace quillo {

namespace {

void add_changed_formats(const FormatMap& before, const FormatMap& after,
                         std::vector<CellCoord>& out) {
  for (const auto& [cell, format] : before) {
    const auto now = after.find(cell);
    if (now == after.end() || !(now->second == format)) out.push_back(cell);
  }
  for (const auto& [cell, format] : after) {
    if (!before.contains(cell)) out.push_back(cell);
  }
}

}  // namespace

SheetChanges apply_stored_cells(SheetDerivation& sheet, std::span<const StoredCell> cells) {
  SheetContents& contents = sheet.contents;
  // Built over the inputs the values were recalculated from, before they change.
  if (!sheet.recalc)
    sheet.recalc = std::make_unique<IncrementalRecalc>(contents.raw_inputs, sheet.values);
  std::vector<CellCoord> written;
  std::vector<CellCoord> cleared;
  bool stored_formats_changed = false;
  for (const StoredCell& stored : cells) {
    const CellCoord cell = stored.cell;
    written.push_back(cell);
    if (stored.raw.empty()) {
      if (contents.raw_inputs.erase(cell) != 0) cleared.push_back(cell);
    } else {
      contents.raw_inputs.insert_or_assign(cell, stored.raw);
    }
    const auto old = contents.formats.find(cell);
    if (!stored.format) {
      if (old != contents.formats.end()) {
        contents.formats.erase(old);
        stored_formats_changed = true;
      }
    } else if (old == contents.formats.end() || !(old->second == *stored.format)) {
      contents.formats.insert_or_assign(cell, *stored.format);
      stored_formats_changed = true;
    }
  }

  // The recalculated cells, which a whole sheet's recalculation makes millions, are the list
  // the others join rather than being copied into it.
  std::vector<CellCoord> changed = sheet.recalc->update(contents.raw_inputs, written, sheet.values);
  changed.insert(changed.end(), written.begin(), written.end());

  if (stored_formats_changed) {
    // A formula anywhere may infer its format from the changed cell.
    FormatMap formats = formats_with_inferred(contents);
    add_changed_formats(sheet.formats, formats, changed);
    sheet.formats = std::move(formats);
  } else {
    // Inference reads formulas and stored formats only, so other cells keep theirs.
    const FormatLookup stored(contents.formats);
    std::optional<bool> any_inferable;  // looked up once, when a written formula needs it
    for (const StoredCell& written_cell : cells) {
      const CellCoord cell = written_cell.cell;
      sheet.formats.erase(cell);
      if (const auto own = contents.formats.find(cell); own != contents.formats.end()) {
        sheet.formats.emplace(cell, own->second);
        continue;
      }
      const auto raw = contents.raw_inputs.find(cell);
      if (raw == contents.raw_inputs.end() || raw->second.front() != '=') continue;
      if (!may_name_format_function(raw->second)) {
        if (!any_inferable) any_inferable = any_format_to_infer_from(contents.formats);
        if (!*any_inferable) continue;
      }
      if (auto inferred =
              infer_formula_result_format(std::string_view(raw->second).substr(1), stored)) {
        sheet.formats.emplace(cell, *inferred);
      }
    }
  }

  sort_mostly_sorted(changed);
  sort_unique(written);
  sort_unique(cleared);
  return {std::move(changed), std::move(written), std::move(cleared)};
}

SheetChanges apply_cell_writes(SheetDerivation& sheet, const std::vector<CellWrite>& writes,
                               Currency currency) {
  // Writes apply in order, so a later write of a cell sees the format an earlier one left.
  std::vector<StoredCell> cells;
  cells.reserve(writes.size());
  CellMap<std::optional<NumberFormat>> formats;
  for (const auto& write : writes) {
    const CellCoord cell{write.col, write.row};
    std::optional<NumberFormat> format;
    if (write.fmt) {
      // The document holds the canonical text of the format, read back under the currency.
      const NumberFormat parsed =
          parse_number_format_key(number_format_key(parse_number_format(*write.fmt)), currency);
      if (parsed.kind != FormatKind::General) format = parsed;
      formats.insert_or_assign(cell, format);
    } else if (const auto earlier = formats.find(cell); earlier != formats.end()) {
      format = earlier->second;
    } else if (const auto own = sheet.contents.formats.find(cell);
               own != sheet.contents.formats.end()) {
      format = own->second;
    }
    cells.push_back({cell, write.raw, format});
  }
  return apply_stored_cells(sheet, cells);
}

}  // namespace quillo
