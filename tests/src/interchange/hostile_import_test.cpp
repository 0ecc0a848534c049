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

// Each fixture goes to the importer in its row and must be refused. The expected message is found
// as a substring, so the truncated.xlsx row, which ends at ": ", leaves whatever follows unpinned.
TEST(HostileImport, GivesTheExpectedErrors) {
  using Import = std::function<std::expected<std::vector<ImportedGrid>, std::string>(
      const std::filesystem::path&)>;
  // The lambdas give both importers the one signature Import holds, so any row can use either.
  const Import xlsx = [](const auto& path) { return import_xlsx(path); };
  const Import ods = [](const auto& path) { return import_ods(path); };
  // basic.ods goes to the XLSX importer and basic.xlsx to the ODS one, so each importer must
  // refuse the other's package. The sheet rows show 65 sheets refused against a limit of 64, and
  // 65536 populated cells the cell limit.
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
      {"malformed_number.xlsx", xlsx, "sheet S, cell B1: \" 4 1\" cannot be read as a number"},
      {"basic.ods", xlsx, "the file is not an XLSX package: it has no [Content_Types].xml"},
      {"basic.xlsx", ods, "the file is not an OpenDocument package: it has no mimetype entry"},
      {"wrong_mimetype.ods", ods,
       "the package has mimetype \"application/vnd.oasis.opendocument.text\", not that of an "
       "OpenDocument spreadsheet"},
  };
  for (const auto& c : cases) {
    // fixture() generates the file on its first use.
    auto result = c.import(fixture(c.file));
    // ASSERT ends the test at the first file that imports, since error() must not be read from a
    // value.
    ASSERT_FALSE(result) << c.file;
    EXPECT_NE(result.error().find(c.message), std::string::npos)
        << c.file << ": " << result.error();
  }
}

// Cells keep their file positions and are never materialised, so distance costs nothing; the
// size of one cell's input is what the workbook limits.
TEST(HostileImport, FarCellsAreReadAndHugeCellsNamed) {
  // The importer is chosen by extension, so both formats give the same far cell.
  for (const char* file : {"far_cell.xlsx", "far_cell.ods"}) {
    auto sheets = std::string(file).ends_with(".ods") ? import_ods(fixture(file))
                                                      : import_xlsx(fixture(file));
    ASSERT_TRUE(sheets) << file << ": " << sheets.error();
    const auto cells = (*sheets)[0].cells();
    ASSERT_FALSE(cells.empty()) << file;
    // The far cell is expected last, at zero-based row 1048575 and column 16383, the grid's last
    // cell.
    EXPECT_EQ(cells.back().row, 1048575u) << file;
    EXPECT_EQ(cells.back().column, 16383u) << file;
  }

  // The limit counts characters, as the peers do: 32,767 two-byte letters, the most an XLSX cell
  // holds, come in from both formats; 32,769 are refused, named in characters.
  const auto letters = [](int count) {
    std::string text;
    // U+00E9 is two UTF-8 bytes, so 32,767 letters are 65,534 bytes but 32,767 characters.
    for (int i = 0; i < count; ++i) text += "\u00e9";
    return text;
  };
  // The process id in the folder name keeps concurrent test processes from sharing one folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("quillo-huge-cell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ExportSnapshot fits("Big", 2, 2);
  // The last field marks the cell as a text, as imported text cells are.
  fits.place(1, 1, GridCell{letters(32'767), std::nullopt, 0, 0, true});
  ExportSnapshot too_long("Big", 2, 2);
  too_long.place(1, 1, GridCell{letters(32'769), std::nullopt, 0, 0, true});
  ASSERT_TRUE(export_xlsx(dir / "fits.xlsx", std::vector{fits}));
  ASSERT_TRUE(write_ods(dir / "fits.ods", std::vector{fits}));
  // The too-long cell is written only as ODS, and its refusal is checked on the ODS import.
  ASSERT_TRUE(write_ods(dir / "too_long.ods", std::vector{too_long}));
  const auto from_xlsx = import_xlsx(dir / "fits.xlsx");
  const auto from_ods = import_ods(dir / "fits.ods");
  const auto refused = import_ods(dir / "too_long.ods");
  // The folder is removed before the asserts, because a failing ASSERT returns and would skip this
  // line.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(from_xlsx) << from_xlsx.error();
  ASSERT_TRUE(from_ods) << from_ods.error();
  // The cell placed at B2 is the sheet's last, and its full text must survive each round trip.
  EXPECT_EQ((*from_xlsx)[0].cells().back().cell.text, letters(32'767));
  EXPECT_EQ((*from_ods)[0].cells().back().cell.text, letters(32'767));
  ASSERT_FALSE(refused);
  // The message names cell B2 from zero-based (1, 1) and counts 32769 characters, not the 65,538
  // bytes.
  EXPECT_EQ(refused.error(),
            "sheet Big, cell B2: the cell holds 32769 characters, above the 32768-character limit "
            "of a cell");
}

}  // namespace
}  // namespace quillo
