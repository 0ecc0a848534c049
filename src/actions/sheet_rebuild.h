#pragma once
// Inserting and deleting a row or column: every input, format, chart and comment thread of the
// sheet moves, and formulas are rewritten to follow the cells they refer to.

#include <cstddef>
#include <cstdint>

#include "actions/action_validation.h"
#include "runtime/crdt/document.h"

namespace quillo {

enum class LineAxis : std::uint8_t { Row, Column };

struct LineChange {
  LineAxis axis = LineAxis::Row;
  bool insert = false;
  std::uint32_t at = 0;
};

// Rebuilds the sheet at `index`. An insertion that would push content past the grid's last row
// or column is refused before anything is written.
ActionCheck rebuild_sheet_for_line_change(zarn::crdt::Document& doc, std::size_t index,
                                          LineChange change);

// Charts and threads after a line change: shifted, collapsed or deleted, and all rewritten.
void shift_annotations_for_row_delete(zarn::crdt::Document& doc, std::size_t index,
                                      std::uint32_t at);
void shift_annotations_for_row_insert(zarn::crdt::Document& doc, std::size_t index,
                                      std::uint32_t at);
void shift_annotations_for_column_delete(zarn::crdt::Document& doc, std::size_t index,
                                         std::uint32_t at);
void shift_annotations_for_column_insert(zarn::crdt::Document& doc, std::size_t index,
                                         std::uint32_t at);

}  // namespace quillo
