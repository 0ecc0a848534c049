/*
 * Checks the workbook readers against documents that are partial, oddly typed or hand-edited. Each
 * document is committed and then read. The readers must answer with defaults and must neither
 * queue an operation nor move the heads. Further tests fix how a list position maps to its sheet,
 * how a sheet's identity falls back, how the active index is clamped and how settings text is
 * matched.
 */
#include <gtest/gtest.h>

#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_settings.h"
#include "doc/doc_sheets.h"
#include "doc_fixture.h"

namespace quillo::testing {
namespace {

// Every reader, run on a document as it stands; none may leave an operation behind.
void run_every_reader(const Document& doc) {
  (void)doc_sheet_count(doc);
  (void)doc_lookup_sheet_count(doc);
  (void)doc_has_no_sheets(doc);
  (void)doc_sheet_names(doc);
  (void)doc_sheet_identity(doc, 0);
  (void)doc_resolve_sheet_identity(doc, kSheetA);
  (void)doc_read_sheet(doc, 0, Currency::USD);
  (void)doc_read_sheet_color(doc, 0);
  (void)doc_sheet_colors(doc);
  (void)doc_read_active_sheet(doc);
  (void)doc_read_cell_input(doc, 0, 0, 0);
  (void)doc_read_charts(doc, 0);
  (void)doc_read_comments(doc, 0);
  (void)doc_read_settings(doc);
}

// Four documents, each broken one level deeper: nothing at all, "wb" holding text instead of a
// map, "sheets" a map instead of a list, and a sheet map with no name or cells.
TEST(Reading, MissingContainersReadAsEmptyAndStayMissing) {
  Document empty;
  Document wb_is_text;
  (void)wb_is_text.put(ObjId::root(), "wb", std::string("x"));
  Document sheets_is_map;
  const ObjId wb = sheets_is_map.put_object(ObjId::root(), "wb", ObjType::Map).value();
  (void)sheets_is_map.put_object(wb, "sheets", ObjType::Map);
  Document sheet_without_cells;
  const ObjId wb2 = sheet_without_cells.put_object(ObjId::root(), "wb", ObjType::Map).value();
  const ObjId list = sheet_without_cells.put_object(wb2, "sheets", ObjType::List).value();
  (void)sheet_without_cells.insert_object(list, 0, ObjType::Map);

  // Committing first brings the pending count to zero. Any operation a reader left behind, such as
  // a container it created, would then show in that count or in the heads.
  for (Document* doc : {&empty, &wb_is_text, &sheets_is_map, &sheet_without_cells}) {
    doc->commit();
    const auto heads = doc->heads();
    run_every_reader(*doc);
    EXPECT_EQ(doc->pending_operations(), 0u);
    EXPECT_EQ(doc->heads(), heads);
  }
  EXPECT_EQ(doc_sheet_count(empty), 0u);
  EXPECT_TRUE(doc_has_no_sheets(empty));
  EXPECT_EQ(doc_read_settings(empty), WorkbookConventions{});
  EXPECT_EQ(doc_read_active_sheet(empty), 0u);
  // An entry with no stored name reads under its default, "Sheet1" for position 0.
  EXPECT_EQ(doc_sheet_names(sheet_without_cells), std::vector<std::string>{"Sheet1"});
  EXPECT_EQ(doc_read_sheet(sheet_without_cells, 0, Currency::USD).raw_inputs.size(), 0u);
}

TEST(Reading, EveryListEntryKeepsItsOwnPosition) {
  // A stray scalar between two sheets must not shift whose identity, name or cells a position
  // answers with.
  Document doc = workbook_with_sheets({kSheetA});
  const ObjId sheets = *doc_lookup_sheets_list(doc);
  (void)doc.insert(sheets, 1, std::string("stray"));
  doc_append_sheet(doc, "", kSheetB);
  doc_write_cell_input(doc, 2, 0, 0, "in B");

  EXPECT_EQ(doc_sheet_count(doc), 3u);
  // The stray scalar still takes position 1 and gets a default name. kSheetB was appended with an
  // empty name, so it is listed under its default "Sheet3", while doc_read_sheet below returns the
  // stored empty name.
  EXPECT_EQ(doc_sheet_names(doc), (std::vector<std::string>{"S1", "Sheet2", "Sheet3"}));
  // The stray entry answers with no identity rather than borrowing the next sheet's.
  EXPECT_EQ(doc_sheet_identity(doc, 1), std::nullopt);
  EXPECT_EQ(doc_resolve_sheet_identity(doc, kSheetB), 2u);
  EXPECT_EQ(doc_read_cell_input(doc, 2, 0, 0), "in B");
  EXPECT_EQ(doc_read_sheet(doc, 2, Currency::USD).name, "");
}

TEST(Reading, IdentityFallsBackToTheObjectIdText) {
  Document doc;
  doc_append_sheet_without_identity(doc, "Plain");
  const ObjId sheet = sheet_map(doc, 0);
  EXPECT_EQ(doc_sheet_identity(doc, 0), sheet.text());
  (void)doc.put(sheet, "resource_id", std::int64_t{7});
  EXPECT_EQ(doc_sheet_identity(doc, 0), sheet.text());
  EXPECT_EQ(doc_resolve_sheet_identity(doc, sheet.text()), 0u);
}

// With three sheets the valid range is 0 to 2. So 9 clamps to 2 and -1 to 0, fractions are cut
// toward zero (2.9 gives 2, 1.9 gives 1), and text, even "1", reads as 0.
TEST(Reading, ActiveSheetIsClamped) {
  struct Case {
    zarn::crdt::Scalar active;
    std::size_t want;
  };
  const Case cases[] = {
      {std::int64_t{1}, 1}, {std::int64_t{9}, 2}, {std::int64_t{-1}, 0}, {2.9, 2}, {1.9, 1},
      {std::string("1"), 0}};
  for (const auto& c : cases) {
    Document doc = workbook_with_sheets({kSheetA, kSheetB, "c"});
    (void)doc.put(*doc_lookup_workbook_map(doc), "active", c.active);
    EXPECT_EQ(doc_read_active_sheet(doc), c.want);
  }
}

TEST(Settings, ReadExactStylesAndAnyCaseCurrency) {
  Document doc = workbook_with_sheets({kSheetA});
  const ObjId settings = doc_settings_map(doc);
  (void)doc.put(settings, "currency", std::string("eur"));
  (void)doc.put(settings, "date_format", std::string("iso"));
  (void)doc.put(settings, "time_format", std::string("H12"));
  // Currency is matched ignoring case, so "eur" gives EUR. The styles must match exactly: "iso"
  // finds nothing, while "H12" finds H12.
  const WorkbookConventions read = doc_read_settings(doc);
  EXPECT_EQ(read.currency, Currency::EUR);
  EXPECT_EQ(read.date_format, std::nullopt);
  EXPECT_EQ(read.time_format, TimeStyle::H12);

  // Writing stores each style by its name as text. The empty time style removes the earlier "H12"
  // key rather than leaving it.
  doc_write_settings(doc, {Currency::JPY, DateStyle::Long, std::nullopt});
  EXPECT_EQ(doc.get(settings, "currency"), zarn::crdt::Value(std::string("JPY")));
  EXPECT_EQ(doc.get(settings, "date_format"), zarn::crdt::Value(std::string("Long")));
  EXPECT_FALSE(doc.get(settings, "time_format"));
  EXPECT_EQ(doc_read_settings(doc),
            (WorkbookConventions{Currency::JPY, DateStyle::Long, std::nullopt}));
}

}  // namespace
}  // namespace quillo::testing
