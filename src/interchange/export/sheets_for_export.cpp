/*
 * Reads the sheets at indexes first to last from the document through doc_read_sheet, with the
 * given currency style. One function returns their raw contents in order. The other recalculates
 * each sheet into an ImportedGrid as soon as it is read.
 */
#include "interchange/export/sheets_for_export.h"

#include "doc/doc_cells.h"
#include "interchange/export/sheet_snapshot.h"

namespace quillo {

std::vector<SheetContents> read_sheets_for_export(const zarn::crdt::Document& doc,
                                                  std::size_t first, std::size_t last,
                                                  Currency active_style) {
  std::vector<SheetContents> sheets;
  // When last is not past first the range is empty: nothing is reserved, the loop runs zero times,
  // and an empty vector is returned.
  if (last > first) sheets.reserve(last - first);
  for (std::size_t index = first; index < last; ++index) {
    sheets.push_back(doc_read_sheet(doc, index, active_style));
  }
  return sheets;
}

std::vector<ImportedGrid> snapshot_all_sheets(const zarn::crdt::Document& doc, std::size_t first,
                                              std::size_t last, Currency active_style) {
  std::vector<ImportedGrid> grids;
  if (last > first) grids.reserve(last - first);
  for (std::size_t index = first; index < last; ++index) {
    // The SheetContents is a temporary handed straight to the recalculation, so only the finished
    // grids are kept.
    grids.emplace_back(recompute_sheet_values(doc_read_sheet(doc, index, active_style)));
  }
  return grids;
}

}  // namespace quillo
