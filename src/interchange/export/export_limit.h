#pragma once
// CSV and ODS write every slot of a sheet's used area, so a lone far-away cell would make a
// gigantic file; such sheets are refused before anything is written.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "interchange/records/sheet_grid.h"

namespace quillo {

inline constexpr std::uint64_t kMaxDenseExportCells = 10'000'000;

// "sheet {name} is too large to export as {format} ({n} cells)" when the used area is too big.
std::expected<void, std::string> check_dense_export_area(const ExportSnapshot& snapshot,
                                                         std::string_view format);

}  // namespace quillo
