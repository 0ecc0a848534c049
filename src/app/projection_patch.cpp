#include "app/projection_patch.h"

#include <algorithm>
#include <utility>

#include "model/display_text.h"

namespace quillo {

namespace {

bool row_major_less(const ProjectedCell& a, CellCoord b) {
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}

}  // namespace

std::string shown_text(const SheetDerivation& sheet, CellCoord cell) {
  const CellValue* value = sheet.values.find(cell.col, cell.row);
  if (value == nullptr) return {};
  const auto format = sheet.formats.find(cell);
  return format_cell_value(*value, format == sheet.formats.end() ? NumberFormat{} : format->second);
}

ProjectedSheetChanges patch_projected_sheet(ProjectedSheet& projected, const SheetDerivation& sheet,
                                            std::span<const CellCoord> cells) {
  ProjectedSheetChanges changes{projected.identity, projected.name, {}, {}};
  auto& list = projected.cells;
  std::vector<ProjectedCell> added;  // by row, then column, as `cells`
  // `cells` ascend, so each search starts where the last one ended.
  auto from = list.begin();
  for (const CellCoord cell : cells) {
    auto at = std::lower_bound(from, list.end(), cell, row_major_less);
    const bool present = at != list.end() && at->col == cell.col && at->row == cell.row;
    from = present ? at + 1 : at;
    const auto raw = sheet.contents.raw_inputs.find(cell);
    if (raw == sheet.contents.raw_inputs.end()) {
      if (present) changes.removals.push_back(cell);
      continue;
    }
    ProjectedCell now{raw->second, shown_text(sheet, cell), cell.col, cell.row};
    if (present) {
      if (!(*at == now)) {
        *at = now;
        changes.upserts.push_back(std::move(now));
      }
    } else {
      changes.upserts.push_back(now);
      added.push_back(std::move(now));
    }
  }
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
  auto old = before.cells.begin();
  for (const ProjectedCell& cell : after.cells) {
    for (; old != before.cells.end() && less(*old, cell); ++old) {
      changes.removals.push_back({old->col, old->row});
    }
    if (old != before.cells.end() && !less(cell, *old)) {
      if (!(*old == cell)) changes.upserts.push_back(cell);
      ++old;
    } else {
      changes.upserts.push_back(cell);
    }
  }
  for (; old != before.cells.end(); ++old) changes.removals.push_back({old->col, old->row});
  return changes;
}

std::vector<GridCellPatch> grid_patch(const SheetDerivation& sheet,
                                      std::span<const CellCoord> cells) {
  std::vector<GridCellPatch> out;
  out.reserve(cells.size());
  for (const CellCoord cell : cells) {
    GridCellPatch patch{cell, std::nullopt, std::nullopt, std::nullopt};
    if (const auto raw = sheet.contents.raw_inputs.find(cell);
        raw != sheet.contents.raw_inputs.end()) {
      patch.raw = raw->second;
    }
    if (const auto format = sheet.formats.find(cell); format != sheet.formats.end()) {
      patch.format = format->second;
    }
    if (const CellValue* value = sheet.values.find(cell.col, cell.row)) patch.value = *value;
    out.push_back(std::move(patch));
  }
  return out;
}

void patch_derived_sheet(DerivedSheet& derived, std::span<const GridCellPatch> patch) {
  for (const GridCellPatch& cell : patch) {
    if (cell.format) {
      derived.formats.insert_or_assign(cell.cell, *cell.format);
    } else {
      derived.formats.erase(cell.cell);
    }
    if (cell.value) {
      derived.values.insert_or_assign(cell.cell, *cell.value);
    } else {
      derived.values.erase(cell.cell);
    }
  }
}

}  // namespace quillo
