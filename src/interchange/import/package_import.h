#pragma once
// The import steps XLSX and ODS share: open the package, let the format's reader find its
// sheets, and turn each sheet record into an imported grid.

#include <expected>
#include <string>
#include <vector>

#include "interchange/package/zip_reader.h"
#include "interchange/records/sheet_grid.h"
#include "interchange/records/sheet_record.h"

namespace quillo {

// A format's reader: one sheet record per sheet of the package, in the file's order.
using PackageSheetReader = std::expected<std::vector<SheetRecord>, std::string> (*)(ZipReader&);

// The package's sheets as grids, or the error of opening or reading the package.
std::expected<std::vector<ImportedGrid>, std::string> import_package(
    std::expected<ZipReader, std::string> package, PackageSheetReader read_sheets);

}  // namespace quillo
