#include "interchange/xlsx/xlsx_import.h"

#include "interchange/import/imported_cell.h"
#include "interchange/xlsx/xlsx_reader.h"

namespace quillo {
namespace {

std::expected<std::vector<ExportSnapshot>, std::string> import_package(
    std::expected<ZipReader, std::string> package) {
  if (!package) return std::unexpected(package.error());
  auto sheets = read_xlsx(*package);
  if (!sheets) return std::unexpected(sheets.error());
  std::vector<ExportSnapshot> snapshots;
  snapshots.reserve(sheets->size());
  for (auto& sheet : *sheets) snapshots.push_back(snapshot_from_sheet_record(std::move(sheet)));
  return snapshots;
}

}  // namespace

std::expected<std::vector<ExportSnapshot>, std::string> import_xlsx(
    const std::filesystem::path& source) {
  return import_package(ZipReader::open_file(source));
}

std::expected<std::vector<ExportSnapshot>, std::string> import_xlsx_bytes(std::string_view bytes) {
  return import_package(ZipReader::open_memory(bytes));
}

}  // namespace quillo
