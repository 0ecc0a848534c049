#pragma once
// What the shell keeps of the workbook document between refreshes: every sheet's cells with
// their shown texts, and the heads the active sheet was derived from. Drawing, events,
// search and the status line read these, never the document.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/cell_texts.h"
#include "app/copy_on_write.h"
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

struct ProjectedSheet {
  std::string identity;
  std::string name;
  // By row, then column; shared with the search index's snapshot until a refresh writes it.
  CopyOnWrite<std::vector<ProjectedCell>> cells;
  friend bool operator==(const ProjectedSheet&, const ProjectedSheet&) = default;
};

// The active sheet's derivation as of these heads; its cells are read through
// WorkbookProjection::active_cells().
struct DerivedSheet {
  std::vector<zarn::crdt::ChangeHash> heads;  // the document heads it was derived from
};

}  // namespace quillo
