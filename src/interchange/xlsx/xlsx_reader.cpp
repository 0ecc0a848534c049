/*
 * Turns an XLSX package into sheet records in the workbook's order. It reads the frame, then the
 * shared strings and styles if they are named and present, and reads each worksheet with one
 * context and one import budget used for all sheets. The first part that fails to read aborts the
 * whole import.
 */
#include "interchange/xlsx/xlsx_reader.h"

#include "interchange/import/import_limits.h"
#include "interchange/xlsx/xlsx_package.h"
#include "interchange/xlsx/xlsx_shared_strings.h"
#include "interchange/xlsx/xlsx_styles.h"
#include "interchange/xlsx/xlsx_worksheet.h"

namespace quillo {

std::expected<std::vector<SheetRecord>, std::string> read_xlsx(ZipReader& package) {
  auto info = read_xlsx_workbook_info(package);
  if (!info) return std::unexpected(info.error());
  XlsxSharedStrings strings;
  // A part that is named but absent from the package is skipped, leaving the table empty rather
  // than failing.
  if (!info->shared_strings_part.empty() && package.contains(info->shared_strings_part)) {
    auto read = read_xlsx_shared_strings(package, info->shared_strings_part);
    if (!read) return std::unexpected(read.error());
    strings = std::move(*read);
  }
  XlsxStyles styles;
  if (!info->styles_part.empty() && package.contains(info->styles_part)) {
    auto read = read_xlsx_styles(package, info->styles_part);
    if (!read) return std::unexpected(read.error());
    styles = std::move(*read);
  }
  const XlsxSheetContext context{strings, styles, info->date1904};
  ImportBudget budget("XLSX");
  std::vector<SheetRecord> sheets;
  for (auto& entry : info->sheets) {
    if (entry.part.empty()) {
      // Chart sheets and the like have no cells.
      sheets.push_back({std::move(entry.name), {}});
      continue;
    }
    auto sheet = read_xlsx_worksheet(package, entry.part, std::move(entry.name), context, budget);
    if (!sheet) return std::unexpected(sheet.error());
    sheets.push_back(std::move(*sheet));
  }
  return sheets;
}

}  // namespace quillo
