#pragma once
// What the shell keeps of the workbook document between refreshes: every sheet's cells with
// their shown texts, and the heads the active sheet was derived from. Drawing, events,
// search and the status line read these, never the document.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/cell_texts.h"
#include "app/copy_on_write.h"
#include "model/cell_address.h"
#include "model/cell_map.h"
#include "model/cell_value.h"
#include "runtime/crdt/value.h"

namespace quillo {

struct ProjectedCell {
  ProjectedCell() = default;
  ProjectedCell(std::string_view raw, std::string_view shown, std::uint32_t col, std::uint32_t row)
      : texts(raw, shown), col(col), row(row) {}

  std::string_view raw() const { return texts.raw(); }      // the stored input
  std::string_view shown() const { return texts.shown(); }  // the display text of its value

  CellTexts texts;
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  friend bool operator==(const ProjectedCell&, const ProjectedCell&) = default;
};
static_assert(sizeof(ProjectedCell) == 40);

struct SheetDerivation;

// A sheet's cells with input, as search and the operations that name cells read them. The
// active sheet's are read from its derivation (`derived`), which edits change in place, so a
// large sheet is not held twice; every other sheet's are listed in `cells`. Read them through
// the functions below, never through either member alone.
struct ProjectedSheet {
  std::string identity;
  std::string name;
  // By row, then column; shared with the search index's snapshot until a refresh writes it.
  // Empty while `derived` is set.
  CopyOnWrite<std::vector<ProjectedCell>> cells;
  // Set for the active sheet. Whoever copies the sheet (a search snapshot) holds the
  // derivation as it is: a refresh writes it in place only while nobody else does.
  std::shared_ptr<const SheetDerivation> derived;
  // The same name and cells, wherever each side keeps them.
  friend bool operator==(const ProjectedSheet& a, const ProjectedSheet& b);
};

std::size_t projected_cell_count(const ProjectedSheet& sheet);
bool projected_sheet_has_cell(const ProjectedSheet& sheet, CellCoord cell);
// Each cell with input, by row then column, with its shown text.
void for_each_projected_cell(const ProjectedSheet& sheet,
                             const std::function<void(const ProjectedCell&)>& visit);
std::vector<ProjectedCell> projected_cells(const ProjectedSheet& sheet);

// The active sheet's derivation as of these heads; its cells are read through
// WorkbookProjection::active_cells().
struct DerivedSheet {
  std::vector<zarn::crdt::ChangeHash> heads;  // the document heads it was derived from
};

}  // namespace quillo
