#include "app/projection_patch.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "model/display_text.h"

namespace quillo {

namespace {

bool cell_before(CellCoord a, CellCoord b) {
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}
bool row_major_less(const ProjectedCell& a, CellCoord b) {
  return cell_before(CellCoord{a.col, a.row}, b);
}

using ProjectedCells = std::vector<ProjectedCell>;

// The first entry at or after `cell` from `from` on. It gallops from `from`: the cells an edit
// changed lie close together, often one after the other, and a binary search over the whole
// rest of a large sheet would miss the cache at every step.
ProjectedCells::iterator seek(ProjectedCells::iterator from, ProjectedCells::iterator end,
                              CellCoord cell) {
  if (from == end || !row_major_less(*from, cell)) return from;
  // Here *from lies before `cell`.
  auto before = from;
  for (std::ptrdiff_t step = 1;; step *= 2) {
    if (end - before <= step) return std::lower_bound(before + 1, end, cell, row_major_less);
    const auto probe = before + step;
    if (!row_major_less(*probe, cell)) {
      return std::lower_bound(before + 1, probe, cell, row_major_less);
    }
    before = probe;
  }
}

}  // namespace

std::string shown_text(const SheetDerivation& sheet, CellCoord cell) {
  const CellValue* value = sheet.values.find(cell.col, cell.row);
  if (value == nullptr) return {};
  const auto format = sheet.formats.find(cell);
  return format_cell_value(*value, format == sheet.formats.end() ? NumberFormat{} : format->second);
}

namespace {

// A sheet read from its derivation keeps no list to compare with, so the changed cells are
// listed as they now are: each one with input, and each one that lost its input. A cell an edit
// did not write was recalculated or took another inferred format, so it has input.
ProjectedSheetChanges derived_sheet_changes(const ProjectedSheet& projected,
                                            const SheetDerivation& sheet,
                                            const SheetChanges& changed) {
  ProjectedSheetChanges changes{projected.identity, projected.name, {}, {}};
  if (changed.cells.empty()) return changes;
  const SheetInputs& inputs = sheet.contents.raw_inputs;
  const auto lost_input = [&](CellCoord cell) {
    return std::ranges::binary_search(changed.cleared, cell, cell_before);
  };
  // Past half the sheet, the changes are not listed: indexing the whole sheet again costs no
  // more.
  const std::size_t limit = inputs.size() / 2 + 64;
  std::size_t listed = changed.cells.size() - changed.written.size();
  if (listed <= limit) {
    for (const CellCoord cell : changed.written) {
      if (inputs.contains(cell) || lost_input(cell)) ++listed;
    }
  }
  if (listed > limit) {
    changes.reindex = true;
    return changes;
  }
  changes.upserts.reserve(listed);
  for (const CellCoord cell : changed.cells) {
    if (const auto found = inputs.find(cell); found != inputs.end()) {
      changes.upserts.emplace_back(found->second, shown_text(sheet, cell), cell.col, cell.row);
    } else if (lost_input(cell)) {
      changes.removals.push_back(cell);
    }
  }
  return changes;
}

}  // namespace

ProjectedSheetChanges patch_projected_sheet(ProjectedSheet& projected, const SheetDerivation& sheet,
                                            const SheetChanges& changed) {
  const std::span<const CellCoord> cells = changed.cells;
  if (projected.derived) return derived_sheet_changes(projected, sheet, changed);
  ProjectedSheetChanges changes{projected.identity, projected.name, {}, {}};
  if (cells.empty()) return changes;
  // Written in place unless a search snapshot still reads it.
  auto& list = projected.cells.edit();
  // Past half the sheet, the changed entries are not listed: indexing the whole sheet again
  // costs no more.
  const bool listed = cells.size() <= list.size() / 2 + 64;
  if (listed) changes.upserts.reserve(cells.size());
  bool any = false;
  std::vector<ProjectedCell> added;  // by row, then column, as `cells`
  // `cells` and `written` ascend, so each search starts where the last one ended.
  auto from = list.begin();
  auto next_written = changed.written.begin();
  for (const CellCoord cell : cells) {
    auto at = seek(from, list.end(), cell);
    const bool present = at != list.end() && at->col == cell.col && at->row == cell.row;
    from = present ? at + 1 : at;
    while (next_written != changed.written.end() && cell_before(*next_written, cell)) {
      ++next_written;
    }
    const bool written = next_written != changed.written.end() && *next_written == cell;
    // A cell not written keeps its input: the projected one, or none.
    std::optional<std::string_view> raw;
    if (written) {
      const auto found = sheet.contents.raw_inputs.find(cell);
      if (found != sheet.contents.raw_inputs.end()) raw = found->second;
    } else if (present) {
      raw = at->raw();
    }
    if (!raw) {
      if (present) changes.removals.push_back(cell);
      continue;
    }
    const std::string shown = shown_text(sheet, cell);
    if (present) {
      if (at->raw() == *raw && at->shown() == shown) continue;
      // Built before it replaces the texts that `raw` may view.
      at->texts = CellTexts(*raw, shown);
      if (listed) changes.upserts.push_back(*at);
    } else {
      added.emplace_back(*raw, shown, cell.col, cell.row);
      if (listed) changes.upserts.push_back(added.back());
    }
    any = true;
  }
  changes.reindex = !listed && any;
  if (added.empty() && changes.removals.empty()) return changes;
  if (added.size() + changes.removals.size() <= 4) {
    for (const CellCoord cell : changes.removals) {
      list.erase(std::lower_bound(list.begin(), list.end(), cell, row_major_less));
    }
    for (ProjectedCell& cell : added) {
      const auto at =
          std::lower_bound(list.begin(), list.end(), CellCoord{cell.col, cell.row}, row_major_less);
      list.insert(at, std::move(cell));
    }
    return changes;
  }

  // Entries come and go in one merge: inserting them one by one would move the rest of the
  // list each time.
  std::vector<ProjectedCell> merged;
  merged.reserve(list.size() + added.size() - changes.removals.size());
  auto next_added = added.begin();
  auto next_removed = changes.removals.begin();
  for (ProjectedCell& cell : list) {
    const CellCoord at{cell.col, cell.row};
    for (; next_added != added.end() && row_major_less(*next_added, at); ++next_added) {
      merged.push_back(std::move(*next_added));
    }
    if (next_removed != changes.removals.end() && *next_removed == at) {
      ++next_removed;
      continue;
    }
    merged.push_back(std::move(cell));
  }
  for (; next_added != added.end(); ++next_added) merged.push_back(std::move(*next_added));
  list = std::move(merged);
  return changes;
}

ProjectedSheetChanges projected_sheet_changes(const ProjectedSheet& before,
                                              const ProjectedSheet& after) {
  ProjectedSheetChanges changes{after.identity, after.name, {}, {}};
  const auto less = [](const ProjectedCell& a, const ProjectedCell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  };
  auto old = before.cells->begin();
  for (const ProjectedCell& cell : *after.cells) {
    for (; old != before.cells->end() && less(*old, cell); ++old) {
      changes.removals.push_back({old->col, old->row});
    }
    if (old != before.cells->end() && !less(cell, *old)) {
      if (!(*old == cell)) changes.upserts.push_back(cell);
      ++old;
    } else {
      changes.upserts.push_back(cell);
    }
  }
  for (; old != before.cells->end(); ++old) changes.removals.push_back({old->col, old->row});
  return changes;
}

const std::string* DerivedCells::raw(CellCoord cell) const {
  const auto found = sheet_->contents.raw_inputs.find(cell);
  return found == sheet_->contents.raw_inputs.end() ? nullptr : &found->second;
}

const NumberFormat* DerivedCells::format(CellCoord cell) const {
  const auto found = sheet_->formats.find(cell);
  return found == sheet_->formats.end() ? nullptr : &found->second;
}

const CellValue* DerivedCells::value(CellCoord cell) const {
  return sheet_->values.find(cell.col, cell.row);
}

std::size_t DerivedCells::input_count() const {
  return sheet_->contents.raw_inputs.size();
}

std::size_t DerivedCells::value_count() const {
  return sheet_->values.size();
}

void DerivedCells::for_each_input(
    const std::function<void(CellCoord, const std::string&)>& visit) const {
  for (const auto& [cell, raw] : sheet_->contents.raw_inputs) visit(cell, raw);
}

void DerivedCells::for_each_value(
    const std::function<void(CellCoord, const CellValue&)>& visit) const {
  const SheetValues& values = sheet_->values;
  for (std::size_t i = 0; i < values.size(); ++i) visit(values.key_at(i), values.value_at(i));
}

void DerivedCells::for_each_format(
    const std::function<void(CellCoord, const NumberFormat&)>& visit) const {
  for (const auto& [cell, format] : sheet_->formats) visit(cell, format);
}

}  // namespace quillo
