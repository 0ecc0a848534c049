/*
 * Checks the "col,row" keys under a sheet's cells map and the writes and reads of cell inputs and
 * formats. Keys parse as two unsigned 32-bit numbers, and each number may have leading zeros or
 * one plus sign. The reader skips what does not parse, and when several keys name one cell it
 * merges them by byte order. Clearing removes bare cells and keeps formatted ones. The batched
 * write of new cells saves the same bytes as writing them one by one.
 */
#include "doc/doc_cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "doc_fixture.h"

namespace quillo::testing {
namespace {

TEST(CellKeys, ParseAcceptsPlainPaddedAndPlusSigned) {
  struct Case {
    std::string_view key;
    std::optional<CellCoord> want;
  };
  // 4294967295 still fits in 32 bits, while 4294967296 overflows and is refused. A minus sign, a
  // doubled or lone plus sign, a leading space, a missing half and a third part are all refused.
  const Case cases[] = {{"3,4", CellCoord{3, 4}},
                        {"+3,4", CellCoord{3, 4}},
                        {"03,4", CellCoord{3, 4}},
                        {"0,+0", CellCoord{0, 0}},
                        {"4294967295,0", CellCoord{4294967295u, 0}},
                        {"3,4,5", std::nullopt},
                        {"3", std::nullopt},
                        {"-1,2", std::nullopt},
                        {"a,b", std::nullopt},
                        {",4", std::nullopt},
                        {"3,", std::nullopt},
                        {"+,4", std::nullopt},
                        {"++3,4", std::nullopt},
                        {" 3,4", std::nullopt},
                        {"4294967296,0", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_cell_key(c.key), c.want) << c.key;
  // The key written is canonical, with no padding or sign.
  EXPECT_EQ(cell_key(1, 2), "1,2");
}

TEST(CellKeys, ReaderSkipsUnparsableKeysAndNonMapEntries) {
  Document doc = workbook_with_sheets({kSheetA});
  const ObjId cells = *doc_cells_map(doc, 0);
  // Only "3,4" and "+5,6" parse; the other keys are skipped, and so is the value under "7,7" that
  // is not a map.
  for (const char* key : {"3,4", "3,4,5", "3", "-1,2", "a,b", "+5,6"}) {
    const ObjId cell = raw_map(doc, cells, key);
    (void)doc.put(cell, "raw", std::string(key));
  }
  (void)doc.put(cells, "7,7", std::string("not a map"));
  const SheetContents sheet = doc_read_sheet(doc, 0, Currency::USD);
  EXPECT_EQ(sheet.raw_inputs.size(), 2u);
  // Each input was set to its own key, so the input shows which entry was read.
  EXPECT_EQ(sheet.raw_inputs.at(CellCoord{3, 4}), "3,4");
  EXPECT_EQ(sheet.raw_inputs.at(CellCoord{5, 6}), "+5,6");
}

// Keys that name one cell are read in byte order ("+3,4" < "03,4" < "3,4"), whatever order they
// were written in: the first with an input gives the input, the first with a format the format.
TEST(CellKeys, ReaderTakesTheFirstKeyInByteOrderForEachCell) {
  struct Stored {
    const char* key;
    const char* raw;  // empty: none
    const char* fmt;  // empty: none
  };
  const struct {
    std::vector<Stored> writes;
    std::string raw;
    std::optional<NumberFormat> format;
  } cases[] = {
      {{{"3,4", "canonical", "percent"}, {"03,4", "padded", ""}},
       "padded",
       NumberFormat{FormatKind::Percent}},
      {{{"03,4", "padded", ""}, {"3,4", "canonical", "percent"}, {"+3,4", "", "text"}},
       "padded",
       NumberFormat{FormatKind::Text}},
      {{{"3,4", "", "text"}, {"+3,4", "signed", ""}}, "signed", NumberFormat{FormatKind::Text}},
  };
  // In the first case "03,4" gives the input, and "3,4" gives the format the padded key lacks. In
  // the second, "+3,4" leads but has only a format, so "03,4" gives the input. In the third,
  // "+3,4" gives the input and "3,4" the format.
  for (const auto& c : cases) {
    Document doc = workbook_with_sheets({kSheetA});
    const ObjId cells = *doc_cells_map(doc, 0);
    for (const auto& stored : c.writes) {
      const ObjId cell = raw_map(doc, cells, stored.key);
      // An empty string marks a field left unwritten.
      if (*stored.raw != '\0') (void)doc.put(cell, "raw", std::string(stored.raw));
      if (*stored.fmt != '\0') (void)doc.put(cell, "fmt", std::string(stored.fmt));
    }
    const SheetContents sheet = doc_read_sheet(doc, 0, Currency::USD);
    ASSERT_EQ(sheet.raw_inputs.size(), 1u) << c.raw;
    EXPECT_EQ(sheet.raw_inputs.at(CellCoord{3, 4}), c.raw);
    const auto format = sheet.formats.find(CellCoord{3, 4});
    EXPECT_EQ(format == sheet.formats.end() ? std::nullopt : std::optional(format->second),
              c.format)
        << c.raw;
  }
}

TEST(CellWrites, ClearingKeepsFormattedEntriesAndRemovesBareOnes) {
  Document doc = workbook_with_sheets({kSheetA});
  doc_write_cell_input(doc, 0, 0, 0, "plain");
  doc_write_cell_input(doc, 0, 1, 0, "42");
  doc_write_cell_format(doc, 0, 1, 0, NumberFormat::of(FormatKind::Percent));
  doc.commit();
  const ObjId cells = *doc_cells_map(doc, 0);

  doc_write_cell_input(doc, 0, 0, 0, "");
  doc_write_cell_input(doc, 0, 1, 0, "");
  // The unformatted cell's whole entry is deleted, while the formatted one keeps an empty raw
  // beside its format.
  EXPECT_FALSE(doc.get(cells, "0,0")) << "an unformatted cell goes entirely";
  const ObjId formatted = *doc_lookup_map(doc, cells, "1,0");
  EXPECT_EQ(doc.get(formatted, "raw"), zarn::crdt::Value(std::string()));
  EXPECT_EQ(doc.get(formatted, "fmt"), zarn::crdt::Value(std::string("percent")));
  doc.commit();

  const auto heads = doc.heads();
  doc_write_cell_input(doc, 0, 9, 9, "");
  // Clearing a cell that has no entry writes nothing.
  EXPECT_EQ(doc.pending_operations(), 0u) << "clearing a missing cell writes nothing";
  EXPECT_EQ(doc.heads(), heads);

  const SheetContents sheet = doc_read_sheet(doc, 0, Currency::USD);
  // An empty raw reads as no input; the format alone remains.
  EXPECT_TRUE(sheet.raw_inputs.empty());
  EXPECT_EQ(sheet.formats.at(CellCoord{1, 0}), NumberFormat::of(FormatKind::Percent));
}

TEST(CellWrites, GeneralIsStoredButReadsAsAbsent) {
  Document doc = workbook_with_sheets({kSheetA});
  // The default NumberFormat is general: it is stored under its key but is not listed among the
  // formats.
  doc_write_cell_format(doc, 0, 2, 3, NumberFormat{});
  const ObjId cell = *doc_lookup_map(doc, *doc_cells_map(doc, 0), "2,3");
  EXPECT_EQ(doc.get(cell, "fmt"), zarn::crdt::Value(std::string("general")));
  const SheetContents sheet = doc_read_sheet(doc, 0, Currency::USD);
  EXPECT_TRUE(sheet.formats.empty());
  EXPECT_TRUE(sheet.raw_inputs.empty());
}

TEST(CellWrites, ReaderAppliesTheDefaultCurrencyToLegacyCurrencyFormats) {
  Document doc = workbook_with_sheets({kSheetA});
  const ObjId cell = raw_map(doc, *doc_cells_map(doc, 0), "0,0");
  (void)doc.put(cell, "fmt", std::string("currency"));
  (void)doc.put(cell, "raw", std::int64_t{5});  // not text: no input
  // A stored "currency" with no currency given takes the default passed to the reader, here EUR. A
  // raw that is not text counts as no input, and the single-cell read gives "".
  const SheetContents sheet = doc_read_sheet(doc, 0, Currency::EUR);
  EXPECT_TRUE(sheet.raw_inputs.empty());
  EXPECT_EQ(sheet.formats.at(CellCoord{0, 0}), NumberFormat::of_currency(Currency::EUR));
  EXPECT_EQ(doc_read_cell_input(doc, 0, 0, 0), "");
}

TEST(CellWrites, ValueOfAnotherKindIsReplacedByACellMap) {
  Document doc = workbook_with_sheets({kSheetA});
  const ObjId cells = *doc_cells_map(doc, 0);
  (void)doc.put(cells, "0,0", std::string("stray"));
  // Writing over a value that is not a map puts a cell map under the key.
  doc_write_cell_input(doc, 0, 0, 0, "=1+1");
  EXPECT_EQ(doc_read_cell_input(doc, 0, 0, 0), "=1+1");
  doc_write_cell_input(doc, 0, 5, 5, "x");  // a missing sheet index writes nothing
  doc_write_cell_input(doc, 3, 0, 0, "x");
  // Reading a sheet index that does not exist gives no inputs.
  EXPECT_EQ(doc_read_sheet(doc, 3, Currency::USD).raw_inputs.size(), 0u);
}

// The batch of a new sheet's cells is the history of the cell-by-cell writes, byte for byte;
// into a sheet that holds cells already, it writes cell by cell.
TEST(CellWrites, NewCellsAreWrittenAsTheSingleWritesWouldBe) {
  // NewCellWrite points at a format key, so the keys are built once and outlive the writes.
  const std::string percent = number_format_key(NumberFormat::of(FormatKind::Percent));
  const std::string text = number_format_key(NumberFormat::of(FormatKind::Text));
  // A plain number, a percent value and a formula are inputs; C1 has only a text format; D1 has
  // neither and so leaves nothing stored. The read therefore finds 3 inputs and 2 formats.
  const std::vector<NewCellWrite> cells = {
      {0, 0, "12", nullptr}, {1, 0, "0.5", &percent},  {2, 0, "", &text},
      {3, 0, "", nullptr},   {0, 7, "=A1*2", nullptr},
  };
  zarn::crdt::ActorId writer{};
  // Both forks write as the same actor, so their saved histories can match byte for byte.
  writer[0] = 9;
  for (const bool has_cells : {false, true}) {
    Document base = workbook_with_sheets({kSheetA});
    if (has_cells) {
      doc_write_cell_input(base, 0, 1, 0, "earlier");
      base.commit();
    }
    Document single = base.fork(writer);
    const ObjId map = *doc_cells_map(single, 0);
    for (const NewCellWrite& cell : cells) {
      const NumberFormat format =
          cell.format_key ? parse_number_format(*cell.format_key) : NumberFormat{};
      doc_write_cell_at(single, map, cell.col, cell.row, cell.input,
                        cell.format_key ? &format : nullptr);
    }
    Document batched = base.fork(writer);
    doc_write_new_cells(batched, 0, cells);
    EXPECT_EQ(batched.save(), single.save()) << has_cells;
    const SheetContents read = doc_read_sheet(batched, 0, Currency::USD);
    EXPECT_EQ(read.raw_inputs.size(), 3u);
    EXPECT_EQ(read.formats.size(), 2u);
  }
}

}  // namespace
}  // namespace quillo::testing
