#pragma once
// The frame of an XLSX package: its content types, its relationships and the workbook part
// (sheet names and order, where each sheet lives, the date system).

#include <expected>
#include <string>
#include <vector>

#include "interchange/package/zip_reader.h"

namespace quillo {

struct XlsxSheetEntry {
  std::string name;
  std::string part;  // the worksheet's entry; empty for chart and other non-grid sheets
};

struct XlsxWorkbookInfo {
  std::vector<XlsxSheetEntry> sheets;
  bool date1904 = false;
  std::string shared_strings_part;  // empty when the package has none
  std::string styles_part;
};

std::expected<XlsxWorkbookInfo, std::string> read_xlsx_workbook_info(ZipReader& package);

}  // namespace quillo
