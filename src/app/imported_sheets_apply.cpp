// Imported grids join the workbook as new sheets through the ordinary typed dispatch.

#include "app/app.h"
#include "interchange/import/imported_sheets.h"

namespace quillo {

std::expected<std::uint64_t, std::string> QuilloApp::apply_imported_sheets(
    Document& doc, std::span<const ImportedGrid> snapshots) {
  auto applied = dispatch_imported_sheets(dispatch_state_, doc, snapshots, projection_.currency());
  if (!applied) return std::unexpected(std::move(applied.error()));
  if (applied->active_sheet) projection_.set_active_sheet(*applied->active_sheet);
  refresh_after_change(doc);
  return applied->cell_count;
}

}  // namespace quillo
