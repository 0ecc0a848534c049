/*
 * Applies an import's grids to a fresh document through the typed dispatch and returns the
 * recalculated snapshots of the sheets it added. Import and dispatch errors pass through as the
 * error text.
 */
#include "recalculated_import.h"

#include "actions/typed_dispatch.h"
#include "doc/doc_sheets.h"
#include "interchange/export/sheets_for_export.h"
#include "runtime/crdt/document.h"

namespace quillo::testing {

std::expected<std::vector<ExportSnapshot>, std::string> recalculated_import(
    const std::expected<std::vector<ImportedGrid>, std::string>& grids) {
  if (!grids) return std::unexpected(grids.error());
  zarn::crdt::Document doc;
  TypedDispatchState dispatch;
  // Sheets present before dispatch are excluded by reading only the indices from `before` up to
  // the new count.
  const std::size_t before = doc_sheet_count(doc);
  auto applied = dispatch_imported_sheets(dispatch, doc, *grids, Currency::USD);
  if (!applied) return std::unexpected(applied.error());
  return recalculate_each_sheet(
      read_sheets_for_export(doc, before, doc_sheet_count(doc), Currency::USD));
}

}  // namespace quillo::testing
