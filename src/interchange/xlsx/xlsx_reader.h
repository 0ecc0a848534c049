#pragma once
// Reads an XLSX workbook into one sheet record per sheet, in the workbook's order.

#include <expected>
#include <string>
#include <vector>

#include "interchange/package/zip_reader.h"
#include "interchange/records/sheet_record.h"

namespace quillo {

std::expected<std::vector<SheetRecord>, std::string> read_xlsx(ZipReader& package);

}  // namespace quillo
