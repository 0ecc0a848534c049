/*
 * Imports an XLSX workbook from a file or from bytes in memory, each time handing the opened zip
 * package and read_xlsx to the shared package import.
 */
#include "interchange/xlsx/xlsx_import.h"

#include "interchange/import/package_import.h"
#include "interchange/xlsx/xlsx_reader.h"

namespace quillo {

std::expected<std::vector<ImportedGrid>, std::string> import_xlsx(
    const std::filesystem::path& source) {
  return import_package(ZipReader::open_file(source), read_xlsx);
}

std::expected<std::vector<ImportedGrid>, std::string> import_xlsx_bytes(std::string_view bytes) {
  return import_package(ZipReader::open_memory(bytes), read_xlsx);
}

}  // namespace quillo
