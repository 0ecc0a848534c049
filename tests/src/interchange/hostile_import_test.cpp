// Hostile and broken files end in their error quickly, without building what they describe.

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>
#include "fixture_files.h"

#include "interchange/ods/ods_export.h"
#include "interchange/ods/ods_import.h"
#include "interchange/xlsx/xlsx_export.h"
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
    const char* message;  // the whole refusal or a part of it
  } cases[] = {
      {"bomb.xlsx", xlsx, "xl/worksheets/sheet1.xml inflates to more than 256 MiB"},
      {"doctype.xlsx", xlsx, "xl/worksheets/sheet1.xml: a DOCTYPE declaration is not accepted"},
      {"doctype.ods", ods, "content.xml: a DOCTYPE declaration is not accepted"},
      {"repeated_rows.ods", ods, "sheet S, cell A1: more than 65536 populated cells"},
      {"repeated_huge.ods", ods, "sheet S, cell A1: more than 65536 populated cells"},
      {"too_many_cells.xlsx", xlsx, "sheet S, cell B256: more than 65536 populated cells"},
      {"too_many_in_workbook.xlsx", xlsx,
       "sheet B, cell EG128: the workbook contains more than 65536 populated cells"},
      {"outside_grid.xlsx", xlsx,
       "sheet S, cell XFE1: a cell is outside the supported workbook grid (16384 columns, "
       "1048576 rows)"},
      {"truncated.xlsx", xlsx, "the file is not a readable ZIP archive: "},
      {"wrong_content_type.xlsx", xlsx,
       "the workbook part xl/workbook.xml has content type \"text/plain\", not that of a "
       "spreadsheet workbook"},
      {"space_count_wraps.ods", ods, "the imported cells hold more than 256 MiB of text"},
      {"space_count_digits.ods", ods, "the imported cells hold more than 256 MiB of text"},
      {"sixty_five_sheets.xlsx", xlsx, "the workbook has 65 sheets; an import holds at most 64"},
      {"many_sheet_entries.xlsx", xlsx,
       "the workbook has 200000 sheets; an import holds at most 64"},
      {"many_tables.ods", ods, "the workbook has more than 64 sheets; an import holds at most 64"},
      {"basic.ods", xlsx, "the file is not an XLSX package: it has no [Content_Types].xml"},
      {"basic.xlsx", ods, "the file is not an OpenDocument package: it has no mimetype entry"},
      {"wrong_mimetype.ods", ods,
       "the package has mimetype \"application/vnd.oasis.opendocument.text\", not that of an "
       "OpenDocument spreadsheet"},
  };
  for (const auto& c : cases) {
    auto result = c.import(fixture(c.file));
    ASSERT_FALSE(result) << c.file;
    EXPECT_NE(result.error().find(c.message), std::string::npos)
        << c.file << ": " << result.error();
  }
}

// Cells keep their file positions and are never materialised, so distance costs nothing; the
// size of one cell's input is what the workbook limits.
TEST(HostileImport, FarCellsAreReadAndHugeCellsNamed) {
  for (const char* file : {"far_cell.xlsx", "far_cell.ods"}) {
    auto sheets = std::string(file).ends_with(".ods") ? import_ods(fixture(file))
                                                      : import_xlsx(fixture(file));
    ASSERT_TRUE(sheets) << file << ": " << sheets.error();
    const auto cells = (*sheets)[0].cells();
    ASSERT_FALSE(cells.empty()) << file;
    EXPECT_EQ(cells.back().row, 1048575u) << file;
    EXPECT_EQ(cells.back().column, 16383u) << file;
  }

  // Two bytes a character, so that XLSX's own limit of 32,767 characters lets it be written.
  std::string huge;
  for (int i = 0; i < 16'385; ++i) huge += "\u00e9";
  ExportSnapshot sheet("Big", 2, 2);
  sheet.place(1, 1, GridCell{huge, std::nullopt, 0, 0});
  const std::vector<ExportSnapshot> sheets{sheet};
  const auto dir =
      std::filesystem::temp_directory_path() / ("quillo-huge-cell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto xlsx_written = export_xlsx(dir / "big.xlsx", sheets);
  ASSERT_TRUE(xlsx_written) << xlsx_written.error();
  const auto ods_written = write_ods(dir / "big.ods", sheets);
  ASSERT_TRUE(ods_written) << ods_written.error();
  const std::string message =
      "sheet Big, cell B2: the cell holds 32770 bytes, above the 32768-byte limit of a cell";
  const auto from_xlsx = import_xlsx(dir / "big.xlsx");
  const auto from_ods = import_ods(dir / "big.ods");
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(from_xlsx);
  EXPECT_EQ(from_xlsx.error(), message);
  ASSERT_FALSE(from_ods);
  EXPECT_EQ(from_ods.error(), message);
}

}  // namespace
}  // namespace quillo
