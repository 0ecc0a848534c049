#pragma once
// Reads one XLSX worksheet part into a sheet record, holding it to the import limits as each
// cell arrives.

#include <expected>
#include <string>
#include <string_view>

#include "interchange/import/import_limits.h"
#include "interchange/package/zip_reader.h"
#include "interchange/records/sheet_record.h"
#include "interchange/xlsx/xlsx_shared_strings.h"
#include "interchange/xlsx/xlsx_styles.h"

namespace quillo {

struct XlsxSheetContext {
  const XlsxSharedStrings& strings;
  const XlsxStyles& styles;
  bool date1904 = false;
};

std::expected<SheetRecord, std::string> read_xlsx_worksheet(ZipReader& package,
                                                            std::string_view part,
                                                            std::string sheet_name,
                                                            const XlsxSheetContext& context,
                                                            ImportBudget& budget);

}  // namespace quillo
