#pragma once
// Point mode: while a formula is typed, clicking or dragging over cells inserts their A1
// reference at the caret; further clicks replace that reference until the text is edited
// in another way. The reference is held by the editor, so closing the editor ends point mode.

#include <cstdint>

#include "grid/grid_view.h"

namespace quillo {

// Whether a press now would insert a reference: the editor holds a formula and either a
// reference was just inserted or the caret follows an operator, "(", "," or ":".
bool point_mode_active(const GridView& grid);
// The reference that the held press inserted, which pointer moves extend; null otherwise.
const PointReference* dragged_point_reference(const GridView& grid);

void insert_point_reference(GridView& grid, std::uint32_t col, std::uint32_t row);
void insert_point_reference_and_stop(GridView& grid, std::uint32_t col, std::uint32_t row);
// Replaces the current reference with the range from its first cell to (col, row).
void extend_point_reference(GridView& grid, std::uint32_t col, std::uint32_t row);

}  // namespace quillo
