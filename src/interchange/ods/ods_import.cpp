/*
 * Opens an ODS package from a file path or from bytes held in memory and passes it, with read_ods
 * as the reader, to import_package, which returns the imported grids.
 */
#include "interchange/ods/ods_import.h"

#include "interchange/import/package_import.h"
#include "interchange/ods/ods_reader.h"

namespace quillo {

std::expected<std::vector<ImportedGrid>, std::string> import_ods(
    const std::filesystem::path& source) {
  return import_package(ZipReader::open_file(source), read_ods);
}

std::expected<std::vector<ImportedGrid>, std::string> import_ods_bytes(std::string_view bytes) {
  return import_package(ZipReader::open_memory(bytes), read_ods);
}

}  // namespace quillo
