#pragma once
// Reads an ODS workbook into one sheet record per table, in document order. Repeated rows and
// columns are counted, never expanded, until the import limits have accepted them.

#include <expected>
#include <string>
#include <vector>

#include "interchange/package/zip_reader.h"
#include "interchange/records/sheet_record.h"

namespace quillo {

std::expected<std::vector<SheetRecord>, std::string> read_ods(ZipReader& package);

}  // namespace quillo
