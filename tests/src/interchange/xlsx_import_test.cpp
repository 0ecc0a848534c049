/*
 * Reads workbook fixtures with import_xlsx and compares each sheet's snapshot_lines against lines
 * written out by hand. Each line holds a cell's address, its value, its formula between bars and a
 * trailing code. The cases cover sheet order and kinds, strings, styles, repeated formulas,
 * namespace prefixes, padded numbers, the 1904 date system, strict namespaces and reading from
 * bytes.
 */
#include "interchange/xlsx/xlsx_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture_files.h"
#include "snapshot_text.h"

namespace quillo {
namespace {

using quillo::testing::fixture;
using quillo::testing::snapshot_lines;
using ::testing::ElementsAre;

TEST(ImportXlsx, ReadsWhatOpenpyxlWrites) {
  auto sheets = import_xlsx(fixture("basic.xlsx"));
  // The result converts to false and carries error text on failure, and that text is printed.
  // ASSERT ends the test there, before any dereference below runs.
  ASSERT_TRUE(sheets) << sheets.error();
  ASSERT_EQ(sheets->size(), 3u);
  EXPECT_EQ((*sheets)[0].name, "Data");
  EXPECT_THAT(
      snapshot_lines((*sheets)[0]),
      ElementsAre("A1 42||0", "B1 3.5||0", "C1 text & <more>||7", "D1 TRUE||6", "E1 45306||4",
                  "F1 |=A1*2|0", "A2 #Div0||7", "B2 0.25||3", "C2 0.5||5", "D2 -7||0"));
  // The counts follow the occupied extent: the cells reach row 2 and column F, the sixth column.
  EXPECT_EQ((*sheets)[0].row_count(), 2u);
  EXPECT_EQ((*sheets)[0].column_count(), 6u);
  // A sheet without cells and a chart sheet come back empty, in their places.
  EXPECT_EQ((*sheets)[1].name, "Empty");
  EXPECT_EQ((*sheets)[1].row_count(), 0u);
  EXPECT_EQ((*sheets)[2].name, "Chart");
  EXPECT_EQ((*sheets)[2].cell_count(), 0u);
}

TEST(ImportXlsx, UnderstandsStringsStylesAndFormulasWhateverThePrefix) {
  // Both fixtures must give identical lines, so the namespace prefixes used inside the parts have
  // no effect on what is read.
  for (const char* file : {"features.xlsx", "features_prefixed.xlsx"}) {
    // In C3:C5 one formula repeats down the rows with its relative references moved. B3 becomes B4
    // and then B5, and SUM(B$3:B3) grows to B$3:B5, while $B$3 and the quoted "B3" stay as
    // written.
    auto sheets = import_xlsx(fixture(file));
    ASSERT_TRUE(sheets) << file << ": " << sheets.error();
    ASSERT_EQ(sheets->size(), 2u) << file;
    EXPECT_THAT(
        snapshot_lines((*sheets)[0]),
        ElementsAre("B2 plain||7", "C2 rich runs||7", "D2 line\r\nbreak _x0041_ \U0001F600||7",
                    "B3 1||0", "C3 4|=B3*2+$B$3+SUM(B$3:B3)&\"B3\"|0", "D3 inline||7",
                    "E3 #SPILL!||7", "F3 #NA||7",  //
                    "B4 2||0", "C4 6|=B4*2+$B$3+SUM(B$3:B4)&\"B3\"|0", "D4 X|=UPPER(\"x\")|0",
                    "E4 FALSE||6", "F4 45352.416666666664||4",  //
                    "B5 100||4", "C5 |=B5*2+$B$3+SUM(B$3:B5)&\"B3\"|0", "D5 1.5||1", "E5 45306||4",
                    // An array formula: a range as an operand is no array to the engine.
                    "F5 6||0",  //
                    "F6 0||0"))
        << file;
    EXPECT_THAT(snapshot_lines((*sheets)[1]), ElementsAre("A1 9||0")) << file;
  }
}

TEST(ImportXlsx, NumbersMayHaveWhiteSpaceAroundThem) {
  auto sheets = import_xlsx(fixture("padded_numbers.xlsx"));
  ASSERT_TRUE(sheets) << sheets.error();
  EXPECT_THAT(snapshot_lines((*sheets)[0]),
              ElementsAre("A1 41||0", "B1 0.5||3", "C1 TRUE||6", "D1 text||7", "E1 42|=A1+1|0"));
}

TEST(ImportXlsx, ShiftsDatesOfThe1904SystemButNotNumbers) {
  auto sheets = import_xlsx(fixture("date1904.xlsx"));
  ASSERT_TRUE(sheets) << sheets.error();
  // The date cell in A1 comes back shifted, while B1, a plain number, stays 0.
  EXPECT_THAT(snapshot_lines((*sheets)[0]), ElementsAre("A1 1462||4", "B1 0||0"));
}

TEST(ImportXlsx, ReadsTheStrictNamespaces) {
  auto sheets = import_xlsx(fixture("strict.xlsx"));
  ASSERT_TRUE(sheets) << sheets.error();
  EXPECT_THAT(snapshot_lines((*sheets)[0]), ElementsAre("A1 5||0"));
}

TEST(ImportXlsx, ReadsFromMemoryAsFromAFile) {
  const auto bytes = quillo::testing::read_bytes(fixture("features.xlsx"));
  auto from_memory = import_xlsx_bytes(bytes);
  auto from_file = import_xlsx(fixture("features.xlsx"));
  ASSERT_TRUE(from_memory && from_file);
  // Comparing the whole sheet vectors with == checks that both entry points produce the same
  // workbook.
  EXPECT_EQ(*from_memory, *from_file);
}

}  // namespace
}  // namespace quillo
