#include "recalculated_import.h"

namespace quillo::testing {

std::expected<std::vector<ExportSnapshot>, std::string> recalculated_import(
    const std::expected<std::vector<ImportedGrid>, std::string>& grids) {
  if (!grids) return std::unexpected(grids.error());
  auto inputs = collect_imported_sheet_inputs(*grids, Currency::USD);
  if (!inputs) return std::unexpected(inputs.error());
  std::vector<SheetContents> sheets;
  for (const auto& sheet : *inputs) {
    SheetContents contents{sheet.name, {}, {}};
    for (const auto& cell : sheet.cells) {
      contents.raw_inputs.emplace(CellCoord{cell.col, cell.row}, cell.raw);
      if (cell.format) contents.formats.emplace(CellCoord{cell.col, cell.row}, *cell.format);
    }
    sheets.push_back(std::move(contents));
  }
  return recalculate_each_sheet(sheets);
}

}  // namespace quillo::testing
