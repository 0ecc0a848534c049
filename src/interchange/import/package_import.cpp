/*
 * Hands an opened package to the format's reader, returns the first error of opening or reading,
 * and converts each sheet record into an imported grid, keeping file order.
 */
#include "interchange/import/package_import.h"

#include "interchange/import/imported_cell.h"

namespace quillo {

std::expected<std::vector<ImportedGrid>, std::string> import_package(
    std::expected<ZipReader, std::string> package, PackageSheetReader read_sheets) {
  if (!package) return std::unexpected(package.error());
  auto sheets = read_sheets(*package);
  if (!sheets) return std::unexpected(sheets.error());
  std::vector<ImportedGrid> grids;
  grids.reserve(sheets->size());
  for (auto& sheet : *sheets) grids.push_back(imported_grid_from_record(std::move(sheet)));
  return grids;
}

}  // namespace quillo
