/*
 * Exercises editing of the sheet list: insert positions that clamp, the refusal to delete the last
 * sheet, colors, and duplicating or moving a sheet with everything it holds. It also covers
 * repairing the list after two forks merge and after another workbook's sheets are appended. Most
 * tests read the order back through identities. The merge tests fork a committed base, edit each
 * side, merge, and pass doc_settle_sheets_after_merge the identities one side held before the
 * merge.
 */
#include "doc/doc_sheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc_fixture.h"

namespace quillo::testing {
namespace {

// Dereferences each identity, so it is used only on documents whose entries all answer with one.
std::vector<std::string> identities(const Document& doc) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < doc_sheet_count(doc); ++i) ids.push_back(*doc_sheet_identity(doc, i));
  return ids;
}

TEST(Sheets, NewSheetHoldsItsContainers) {
  Document doc;
  doc_append_sheet(doc, " Spaced ", kSheetA);
  const ObjId sheet = sheet_map(doc, 0);
  // A new sheet map already holds its name, its identity and containers for cells, charts,
  // comments and replies; the name keeps its spaces.
  EXPECT_EQ(doc.keys(sheet), (std::vector<std::string>{"cells", "charts", "comment_replies",
                                                       "comments", "name", "resource_id"}));
  EXPECT_EQ(doc_read_sheet(doc, 0, Currency::USD).name, " Spaced ");
}

TEST(Sheets, InsertClampsDeleteKeepsTheLastSheet) {
  Document doc = workbook_with_sheets({kSheetA});
  // The only sheet cannot be deleted, and the refusal writes nothing.
  EXPECT_FALSE(doc_delete_sheet(doc, 0));
  EXPECT_EQ(doc.pending_operations(), 0u);
  // Position 99 is past the end, so the sheet lands last and the call returns its index, 1.
  EXPECT_EQ(doc_insert_sheet_at(doc, 99, "end", kSheetB), 1u);
  EXPECT_EQ(doc_insert_sheet_at(doc, 0, "front", "c"), 0u);
  EXPECT_EQ(identities(doc),
            (std::vector<std::string>{"c", std::string(kSheetA), std::string(kSheetB)}));
  // With three sheets, index 3 is out of range and nothing is deleted.
  EXPECT_FALSE(doc_delete_sheet(doc, 3));
  EXPECT_TRUE(doc_delete_sheet(doc, 0));
  EXPECT_EQ(identities(doc),
            (std::vector<std::string>{std::string(kSheetA), std::string(kSheetB)}));
}

TEST(Sheets, ColorIsCutToThirtyTwoBitsAndDeletable) {
  Document doc = workbook_with_sheets({kSheetA, kSheetB});
  doc_write_sheet_color(doc, 0, 3);
  (void)doc.put(sheet_map(doc, 1), "color", std::int64_t{(std::int64_t{1} << 32) + 4});
  EXPECT_EQ(doc_sheet_colors(doc), (std::vector<std::optional<std::uint32_t>>{3u, 4u}));
  doc_write_sheet_color(doc, 0, std::nullopt);
  EXPECT_EQ(doc_read_sheet_color(doc, 0), std::nullopt);
}

// A sheet with one of everything, to see what a move or a duplicate carries.
void fill_sheet(Document& doc, std::size_t index) {
  doc_write_cell_input(doc, index, 0, 0, "=B1*2");
  doc_write_cell_format(doc, index, 1, 0, NumberFormat::of_date(DateStyle::EU));
  doc_write_cell_format(doc, index, 2, 0, NumberFormat{});  // General: not copied
  // Cell "3,0" is made through raw access so that a bare format text can be stored in it.
  const ObjId cell = raw_map(doc, *doc_cells_map(doc, index), "3,0");
  (void)doc.put(cell, "fmt", std::string("currency"));  // legacy text, copied as currency:USD
  doc_write_chart(doc, index, {"chart-1", "Sales", ChartKind::Line, 0, 0, 1, 4});
  doc_write_comment(doc, index,
                    {"thread-1", "ann", "look", {{"reply-1", "bob", "ok"}}, 0, 0, 0, 0, true});
  doc_write_sheet_color(doc, index, 2);
}

TEST(Sheets, DuplicateCopiesEverythingReadableRightAfterTheSource) {
  Document doc = workbook_with_sheets({kSheetA, kSheetB});
  fill_sheet(doc, 0);
  // The duplicate goes right after its source, at index 1, under the identity given, which pushes
  // kSheetB to index 2.
  EXPECT_EQ(doc_duplicate_sheet(doc, 0, "dup"), 1u);
  EXPECT_EQ(identities(doc),
            (std::vector<std::string>{std::string(kSheetA), "dup", std::string(kSheetB)}));
  const SheetContents copy = doc_read_sheet(doc, 1, Currency::USD);
  EXPECT_EQ(copy.name, "S1 copy");
  EXPECT_EQ(copy.raw_inputs.at(CellCoord{0, 0}), "=B1*2");
  // Two formats survive: the date in column 1 and the currency in column 3. The General format in
  // column 2 left no cell "2,0" in the copy.
  EXPECT_EQ(copy.formats.size(), 2u);
  const ObjId cells = *doc_cells_map(doc, 1);
  EXPECT_FALSE(doc.get(cells, "2,0"));
  EXPECT_EQ(doc.get(*doc_lookup_map(doc, cells, "3,0"), "fmt"),
            zarn::crdt::Value(std::string("currency:USD")));
  EXPECT_EQ(doc_read_charts(doc, 1), doc_read_charts(doc, 0));
  EXPECT_EQ(doc_read_comments(doc, 1), doc_read_comments(doc, 0));
  EXPECT_EQ(doc_read_sheet_color(doc, 1), 2u);
  // A source index past the end duplicates nothing and returns no index.
  EXPECT_EQ(doc_duplicate_sheet(doc, 7, "none"), std::nullopt);
}

TEST(Sheets, DuplicateOfAnUnnamedSheetIsNamedCopy) {
  Document doc = workbook_with_sheets({kSheetA});
  (void)doc.delete_key(sheet_map(doc, 0), "name");
  doc_duplicate_sheet(doc, 0, "dup");
  // With the name key deleted, the copy's name is built from the empty stored name, not from the
  // default "Sheet1" the list shows for the source.
  EXPECT_EQ(doc_read_sheet(doc, 1, Currency::USD).name, " copy");
  EXPECT_EQ(doc_sheet_names(doc)[0], "Sheet1");
}

TEST(Sheets, MoveReplacesTheEntryWithACopyAtTheTarget) {
  Document doc = workbook_with_sheets({kSheetA, kSheetB, "c"});
  fill_sheet(doc, 2);
  const auto charts = doc_read_charts(doc, 2);
  const auto threads = doc_read_comments(doc, 2);
  const ObjId old_map = sheet_map(doc, 2);
  // The move writes a copy at the target and removes the old entry. The sheet keeps its identity,
  // name, cells, charts, comments and color under a new object id.
  doc_move_sheet(doc, 2, 0);
  EXPECT_EQ(identities(doc),
            (std::vector<std::string>{"c", std::string(kSheetA), std::string(kSheetB)}));
  EXPECT_NE(sheet_map(doc, 0), old_map);
  EXPECT_EQ(doc_read_sheet(doc, 0, Currency::USD).name, "S3");
  EXPECT_EQ(doc_read_sheet(doc, 0, Currency::USD).raw_inputs.at(CellCoord{0, 0}), "=B1*2");
  EXPECT_EQ(doc_read_charts(doc, 0), charts);
  EXPECT_EQ(doc_read_comments(doc, 0), threads);
  EXPECT_EQ(doc_read_sheet_color(doc, 0), 2u);

  // Committing here lets the next two calls show that they write nothing: a move onto the entry's
  // own position, and a target of 3, which is past the last index.
  doc.commit();
  doc_move_sheet(doc, 1, 1);
  doc_move_sheet(doc, 0, 3);
  EXPECT_EQ(doc.pending_operations(), 0u);
  // The target is the final index: from c, A, B, moving 0 to 2 gives A, B, c.
  doc_move_sheet(doc, 0, 2);
  EXPECT_EQ(identities(doc),
            (std::vector<std::string>{std::string(kSheetA), std::string(kSheetB), "c"}));
}

TEST(Sheets, ConcurrentSheetEditsSettleIntoAPossibleWorkbook) {
  const zarn::crdt::ActorId one{1}, two{2};
  struct Case {
    const char* name;
    std::function<void(Document&)> left, right;
    std::vector<std::string> names;  // after the merge
  };
  // Deletes by name. A missing name yields the count as the index, which the delete refuses, so
  // the assertion fails.
  const auto delete_named = [](std::string name) {
    return [name](Document& doc) {
      const auto names = doc_sheet_names(doc);
      const auto at = std::find(names.begin(), names.end(), name) - names.begin();
      ASSERT_TRUE(doc_delete_sheet(doc, static_cast<std::size_t>(at)));
    };
  };
  // In the first case left keeps only S3 and right keeps only S1, so the merge alone leaves no
  // sheet; the settled workbook holds one entry, read as "Sheet1".
  const Case cases[] = {
      {"every sheet deleted between the two",
       [&](Document& doc) {
         delete_named("S1")(doc);
         delete_named("S2")(doc);
       },
       [&](Document& doc) {
         delete_named("S2")(doc);
         delete_named("S3")(doc);
       },
       {"Sheet1"}},
      {"one sheet moved on both",
       [](Document& doc) {
         // Both forks move S1 from position 0, left to the end and right to the middle. Each then
         // writes to it at its new index. The settled list keeps a single S1, in right's position.
         doc_move_sheet(doc, 0, 2);
         doc_write_cell_input(doc, 2, 0, 0, "left");
       },
       [](Document& doc) {
         doc_move_sheet(doc, 0, 1);
         doc_write_cell_input(doc, 1, 1, 0, "right");
       },
       {"S2", "S1", "S3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document base =
        workbook_with_sheets({kSheetA, kSheetB, "33333333-3333-4333-8333-333333333333"});
    // Written before the fork, so every copy of S1 carries this row 1 input.
    doc_write_cell_input(base, 0, 0, 1, "kept");
    base.commit();
    Document left = base.fork(one);
    Document right = base.fork(two);
    c.left(left);
    left.commit();
    c.right(right);
    right.commit();
    const auto kept = identities(left);
    ASSERT_TRUE(left.merge(right));
    const auto heads = left.heads();
    EXPECT_TRUE(doc_settle_sheets_after_merge(left, kept));
    EXPECT_NE(left.heads(), heads);  // the repair is a change of its own
    EXPECT_EQ(left.pending_operations(), 0u);
    EXPECT_EQ(doc_sheet_names(left), c.names);
    const auto ids = identities(left);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    // In the first case S1 may be gone, so its inputs are checked only when it remains.
    if (const auto moved = doc_resolve_sheet_identity(left, kSheetA)) {
      // Each copy's later edit survives in the one entry that is left.
      EXPECT_EQ(doc_read_cell_input(left, *moved, 0, 1), "kept");
      EXPECT_EQ(doc_read_cell_input(left, *moved, 0, 0), "left");
      EXPECT_EQ(doc_read_cell_input(left, *moved, 1, 0), "right");
    }
    // A settled workbook needs no repair, so a second call returns false.
    EXPECT_FALSE(doc_settle_sheets_after_merge(left, identities(left)));
  }
}

// Two first starts each make a "Sheet1". Whichever process takes the other's workbook in, both
// tabs are kept and told apart the same way, so the two processes' renames agree when they meet.
TEST(Sheets, TwoFirstStartsMergedKeepBothSheetsUnderNamesApart) {
  // Both first starts name their only sheet "Sheet1" but give it different identities and write in
  // different columns.
  const auto first_start = [](std::string_view identity, std::uint32_t col,
                              std::string_view input) {
    Document doc;
    doc_append_sheet(doc, "Sheet1", identity);
    doc_write_cell_input(doc, 0, col, 0, input);
    doc.commit();
    return doc;
  };
  Document one = first_start(kSheetA, 0, "one");
  Document two = first_start(kSheetB, 1, "two");
  // Each side merges the other's workbook into a fork of its own and settles with its own earlier
  // identities.
  Document at_one = one.fork();
  ASSERT_TRUE(at_one.merge(two));
  EXPECT_TRUE(doc_settle_sheets_after_merge(at_one, identities(one)));
  Document at_two = two.fork();
  ASSERT_TRUE(at_two.merge(one));
  EXPECT_TRUE(doc_settle_sheets_after_merge(at_two, identities(two)));

  const auto check = [](const Document& doc) {
    // Both sides end with the same two names, and each identity still finds its own input.
    EXPECT_EQ(doc_sheet_names(doc), (std::vector<std::string>{"Sheet1", "Sheet1 (2)"}));
    const auto a = doc_resolve_sheet_identity(doc, kSheetA);
    const auto b = doc_resolve_sheet_identity(doc, kSheetB);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(doc_read_cell_input(doc, *a, 0, 0), "one");
    EXPECT_EQ(doc_read_cell_input(doc, *b, 1, 0), "two");
  };
  check(at_one);
  check(at_two);
  const auto kept = identities(at_one);
  ASSERT_TRUE(at_one.merge(at_two));
  // The two repairs agree, so merging the settled workbooks leaves nothing to settle.
  EXPECT_FALSE(doc_settle_sheets_after_merge(at_one, kept));
  check(at_one);
}

// A saved workbook's sheets appended to a running one: a name the running workbook uses is
// taken apart, ignoring case and past suffixes already taken; names either side repeats on its
// own stay as they were chosen.
TEST(Sheets, AppendedSheetsAreNamedApartFromTheSheetsThereOnly) {
  struct Case {
    std::vector<std::string> ours, theirs, names;
  };
  // A clash takes the next free suffix, "(2)". "SHEET1" clashes ignoring case, skips the taken
  // "(2)" and keeps its own case in "SHEET1 (3)". Repeats within one side, "Data" twice or "B" and
  // "b", are left alone.
  const Case cases[] = {
      {{"Sheet1"}, {"Sheet1"}, {"Sheet1", "Sheet1 (2)"}},
      {{"Sheet1", "Sheet1 (2)"}, {"SHEET1"}, {"Sheet1", "Sheet1 (2)", "SHEET1 (3)"}},
      {{"Data", "Data"}, {"Other"}, {"Data", "Data", "Other"}},
      {{"A"}, {"B", "b"}, {"A", "B", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.theirs));
    Document doc, from;
    int n = 0;
    // The counter runs on across both loops, so no identity of ours equals one of theirs.
    for (const auto& name : c.ours) doc_append_sheet(doc, name, "ours-" + std::to_string(++n));
    for (const auto& name : c.theirs) doc_append_sheet(from, name, "theirs-" + std::to_string(++n));
    ASSERT_TRUE(doc_append_sheets_from(doc, from));
    EXPECT_EQ(doc_sheet_names(doc), c.names);
  }
}

}  // namespace
}  // namespace quillo::testing
