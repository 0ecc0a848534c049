#pragma once
// A file's import taken in as the workbook takes it (the ImportSheets action, validated, applied
// to a fresh document) and read back recalculated, for comparison with what a peer program reads
// in the same file.

#include <expected>
#include <string>
#include <vector>

#include "interchange/export/sheet_snapshot.h"
#include "interchange/import/imported_sheets.h"

namespace quillo::testing {

std::expected<std::vector<ExportSnapshot>, std::string> recalculated_import(
    const std::expected<std::vector<ImportedGrid>, std::string>& grids);

}  // namespace quillo::testing
