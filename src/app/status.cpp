// The status pill's text: the last command's message with the summary of the selected numbers.

#include "app/app.h"
#include "app/selection_summary.h"
#include "app/status_summary.h"

namespace quillo {

NumberFormat active_cell_format(const GridView& grid, const WorkbookProjection& projection) {
  return projection.cell_format(grid.selection().active());
}

// Without active cells in the projection the summary stays empty, and the pill shows only the
// message or the format's label.
std::optional<std::string> status_summary_text(const StatusLine& status, const GridView& grid,
                                               const WorkbookProjection& projection) {
  std::optional<std::string> summary;
  if (const SheetCellStore* cells = projection.active_cells()) {
    summary = selection_summary(grid, *cells, active_cell_format(grid, projection));
  }
  return status_pill_text(status.message(), summary, status.active_format());
}

// The active format is stored first because status_summary_text reads it back from the status line
// for its label fallback; no text becomes an empty summary.
void update_status_summary(StatusLine& status, const GridView& grid,
                           const WorkbookProjection& projection, zarn::ui::clock::Instant now) {
  status.set_active_format(active_cell_format(grid, projection));
  status.show_summary(status_summary_text(status, grid, projection).value_or(std::string()), now);
}

// Marks the pill pinned and pokes it, so it shows at once.
void QuilloApp::poke_status() {
  status_.pin(zarn::ui::clock::now());
}

}  // namespace quillo
