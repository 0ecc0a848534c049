// Hostile and broken files end in their error quickly, without building what they describe.

#include <gtest/gtest.h>

#include <functional>

#include "fixture_files.h"
#include "interchange/ods/ods_import.h"
#include "interchange/xlsx/xlsx_import.h"

namespace quillo {
namespace {

using quillo::testing::fixture;

TEST(HostileImport, GivesTheExpectedErrors) {
  using Import = std::function<std::expected<std::vector<ImportedGrid>, std::string>(
      const std::filesystem::path&)>;
  const Import xlsx = [](const auto& path) { return import_xlsx(path); };
  const Import ods = [](const auto& path) { return import_ods(path); };
  const struct {
    const char* file;
    Import import;
    const char* message_start;
  } cases[] = {
      {"bomb.xlsx", xlsx, "xl/worksheets/sheet1.xml inflates to more than 256 MiB"},
      {"doctype.xlsx", xlsx, "xl/worksheets/sheet1.xml: a DOCTYPE declaration is not accepted"},
      {"doctype.ods", ods, "content.xml: a DOCTYPE declaration is not accepted"},
      {"repeated_rows.ods", ods, "more than 65536 populated cells"},
      {"repeated_huge.ods", ods, "more than 65536 populated cells"},
      {"too_many_cells.xlsx", xlsx, "more than 65536 populated cells"},
      {"too_many_in_workbook.xlsx", xlsx, "the workbook contains more than 65536 populated cells"},
      {"far_cell.xlsx", xlsx,
       "XLSX dimensions require 17179869184 cells, above the 1000000 import limit"},
      {"far_cell.ods", ods,
       "ODS dimensions require 17179869184 cells, above the 1000000 import limit"},
      {"outside_grid.xlsx", xlsx, "a cell is outside the supported workbook grid"},
      {"truncated.xlsx", xlsx, "the file is not a readable ZIP archive: "},
      {"wrong_content_type.xlsx", xlsx,
       "the workbook part xl/workbook.xml has content type \"text/plain\", not that of a "
       "spreadsheet workbook"},
      {"space_count_wraps.ods", ods, "the imported cells hold more than 256 MiB of text"},
      {"space_count_digits.ods", ods, "the imported cells hold more than 256 MiB of text"},
      {"sixty_five_sheets.xlsx", xlsx, "the workbook has 65 sheets; an import holds at most 64"},
      {"many_sheet_entries.xlsx", xlsx,
       "the workbook has 200000 sheets; an import holds at most 64"},
      {"basic.ods", xlsx, "the file is not an XLSX package: it has no [Content_Types].xml"},
      {"basic.xlsx", ods, "the file is not an OpenDocument package: it has no mimetype entry"},
      {"wrong_mimetype.ods", ods,
       "the package has mimetype \"application/vnd.oasis.opendocument.text\", not that of an "
       "OpenDocument spreadsheet"},
  };
  for (const auto& c : cases) {
    auto result = c.import(fixture(c.file));
    ASSERT_FALSE(result) << c.file;
    EXPECT_TRUE(result.error().starts_with(c.message_start)) << c.file << ": " << result.error();
  }
}

}  // namespace
}  // namespace quillo
