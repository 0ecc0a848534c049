/*
 * Checks the ODS importer against fixture files. Each test imports a file by path or from its
 * bytes and compares the resulting sheet grids. The comparison mostly goes through snapshot_lines,
 * which renders each present cell as "address text|formula|kind" in row-major order, so a mismatch
 * shows which cell differs.
 */
#include "interchange/ods/ods_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture_files.h"
#include "snapshot_text.h"

namespace quillo {
namespace {

using quillo::testing::fixture;
using quillo::testing::snapshot_lines;
using ::testing::ElementsAre;

TEST(ImportOds, ReadsWhatOdfpyWrites) {
  auto sheets = import_ods(fixture("basic.ods"));
  ASSERT_TRUE(sheets) << sheets.error();
  ASSERT_EQ(sheets->size(), 3u);
  // The sheet name comes back as plain text, so the ampersand that the XML escapes reads as a
  // single "&".
  EXPECT_EQ((*sheets)[0].name, "Data & more");
  EXPECT_THAT(
      snapshot_lines((*sheets)[0]),
      ElementsAre("A1 42||0", "B1 0.25||0", "C1 -3.5||0", "D1 45306||4", "E1 0.5208333333333334||5",
                  "F1 TRUE||6", "A2 a   b\tc\nd\nsecond||7", "B2 3|=SUM(A1:B1)+A1|0",
                  "C2 merged||7", "E2 attr||7", "F2 |=IF(A1>1,\"[x.y]\",\"\")|0",  //
                  "C5 7||0", "D5 7||0", "E5 7||0", "C6 7||0", "D6 7||0", "E6 7||0"));
  // Trailing blank rows and columns do not widen the sheet.
  EXPECT_EQ((*sheets)[0].row_count(), 6u);
  // The last cells sit in rows 5 and 6 and the rightmost in column F, so both counts are 6, even
  // if the file declares more blank rows or columns.
  EXPECT_EQ((*sheets)[0].column_count(), 6u);
  EXPECT_EQ((*sheets)[1].name, "Empty");
  EXPECT_EQ((*sheets)[1].row_count(), 0u);
  // Cells stay where the file has them, so their formulas keep pointing at the right cells.
  EXPECT_THAT(snapshot_lines((*sheets)[2]), ElementsAre("C3 1|=D3+1|0", "D3 5||0"));
}

TEST(ImportOds, NumbersMayHaveWhiteSpaceAroundThem) {
  auto sheets = import_ods(fixture("padded_numbers.ods"));
  ASSERT_TRUE(sheets) << sheets.error();
  // Each of the three cells parses as a number despite the white space around it. Each gets kind 0
  // and no formula, the same as unpadded numbers in basic.ods.
  EXPECT_THAT(snapshot_lines((*sheets)[0]), ElementsAre("A1 41||0", "B1 41||0", "C1 0.25||0"));
}

TEST(ImportOds, ReadsNamespacesWhateverThePrefix) {
  auto sheets = import_ods(fixture("prefixed.ods"));
  ASSERT_TRUE(sheets) << sheets.error();
  // The office namespaces are matched by their URI, so other prefixes still yield the same text
  // cell and formula cell.
  EXPECT_THAT(snapshot_lines((*sheets)[0]), ElementsAre("A1 hi||7", "B1 2|=A1|0"));
}

TEST(ImportOds, ReadsFromMemoryAsFromAFile) {
  const auto bytes = quillo::testing::read_bytes(fixture("basic.ods"));
  auto from_memory = import_ods_bytes(bytes);
  auto from_file = import_ods(fixture("basic.ods"));
  ASSERT_TRUE(from_memory && from_file);
  // Bytes read into memory must give a result equal, sheet for sheet and cell for cell, to
  // importing the same file by path.
  EXPECT_EQ(*from_memory, *from_file);
}

}  // namespace
}  // namespace quillo
