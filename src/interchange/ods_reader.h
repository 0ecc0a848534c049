#pragma once
// Reads an ODS workbook into one sheet record per table, in document order. Repeated rows and
// columns are counted, never expanded, until the import limits have accepted them.

#include <expected>
#include <string>
#include <vector>

#include "interchange/sheet_record.h"
#include "interchange/zip_reader.h"

namespace quillo {

std::expected<std::vector<SheetRecord>, std::string> read_ods(ZipReader& package);

}  // namespace quillo
