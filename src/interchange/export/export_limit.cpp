/*
 * Refuses a sheet whose used area is above kMaxDenseExportCells before a dense writer starts, with
 * an error naming the sheet, the format and the cell count.
 */
#include "interchange/export/export_limit.h"

#include <fmt/format.h>

namespace quillo {

std::expected<void, std::string> check_dense_export_area(const ExportSnapshot& snapshot,
                                                         std::string_view format) {
  const std::uint64_t area = snapshot.area();
  // Exactly 10,000,000 cells still passes; only a larger area is refused.
  if (area <= kMaxDenseExportCells) return {};
  return std::unexpected(
      fmt::format("sheet {} is too large to export as {} ({} cells)", snapshot.name, format, area));
}

}  // namespace quillo
