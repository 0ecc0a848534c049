#pragma once
// Reading sheets out of the workbook document for an export or a snapshot. Runs on the UI
// thread, the only one that touches the document; what it returns is owned and may travel.

#include <cstddef>
#include <vector>

#include "doc/sheet_contents.h"
#include "interchange/records/sheet_grid.h"
#include "model/currency.h"

namespace zarn::crdt {
class Document;
}

namespace quillo {

// The sheets at indexes [first, last) in order, read with the active style byte (the effective
// currency).
std::vector<SheetContents> read_sheets_for_export(const zarn::crdt::Document& doc,
                                                  std::size_t first, std::size_t last,
                                                  Currency active_style);

// The same sheets, each recalculated at once into a grid to import elsewhere (the sheets of a
// saved workbook joining a running one).
std::vector<ImportedGrid> snapshot_all_sheets(const zarn::crdt::Document& doc, std::size_t first,
                                              std::size_t last, Currency active_style);

}  // namespace quillo
