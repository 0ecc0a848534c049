#pragma once
// The status pill's text: the status line's message with the summary of the selected numbers,
// read from the grid's selection and the projection's derived cells.

#include <optional>
#include <string>

#include "app/status_line.h"
#include "app/workbook_projection.h"
#include "grid/grid_view.h"
#include "model/number_format.h"
#include "runtime/ui/clock.h"

namespace quillo {

// The stored format of the active cell, General when it has none.
NumberFormat active_cell_format(const GridView& grid, const WorkbookProjection& projection);

// The text for the status pill, or none.
std::optional<std::string> status_summary_text(const StatusLine& status, const GridView& grid,
                                               const WorkbookProjection& projection);

// The per-frame step: stores the active cell's format and pokes the bubble when the text to
// show changed.
void update_status_summary(StatusLine& status, const GridView& grid,
                           const WorkbookProjection& projection, zarn::ui::clock::Instant now);

}  // namespace quillo
