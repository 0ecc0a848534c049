/*
 * Applies workbook actions to a two-sheet fixture and reads the document back to check each kind
 * of action: cell input and formats, sheet placement by identity anchors, imports, comments,
 * charts, settings, and row or column insertion and deletion. apply_and_commit runs an action and
 * commits it. The row and column tests also check how cell keys, formula references, and chart and
 * comment anchors shift. They also check that an insertion which would push content off the grid
 * is refused without a pending operation or a new head. Sheets are addressed by stable identity
 * strings, while the numeric index carried in an action may be stale.
 */
#include "actions/action_apply.h"

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "doc/doc_containers.h"
#include "doc/doc_settings.h"
#include "workbook_fixture.h"

namespace quillo::testing {
namespace {

using A = QuilloAction;
using zarn::crdt::Document;
using zarn::crdt::ObjId;
using zarn::crdt::Value;

// Collects each sheet's identity in list order; each lookup is dereferenced without a check, so
// every listed entry must carry an identity.
std::vector<std::string> identities(const Document& doc) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < doc_sheet_count(doc); ++i) ids.push_back(*doc_sheet_identity(doc, i));
  return ids;
}

// Finds the map stored under a cell key such as "0,4" in one sheet's cells map. The sheet and
// cells maps are dereferenced without checks, but the cell lookup stays optional so tests can
// assert that an entry is absent.
std::optional<ObjId> cell_entry(const Document& doc, std::size_t index, std::string_view key) {
  const auto sheet = doc_sheet_map(doc, index);
  const auto cells = doc_lookup_map(doc, *sheet, "cells");
  return doc_lookup_map(doc, *cells, key);
}

TEST(ActionApply, SetCellClearsInputAndKeepsOrReplacesTheFormat) {
  auto doc = two_sheet_workbook();
  // Empty input with no format clears the raw text but keeps the percent format; a later empty
  // input that does carry a format replaces only the format.
  ASSERT_TRUE(apply_and_commit(doc, A::SetCell{0, kSheetA, 1, 1, "5", "percent"}));
  ASSERT_TRUE(apply_and_commit(doc, A::SetCell{0, kSheetA, 1, 1, "", std::nullopt}));
  auto sheet = doc_read_sheet(doc, 0, Currency::USD);
  EXPECT_TRUE(sheet.raw_inputs.empty());
  EXPECT_EQ(sheet.formats.at({1, 1}), NumberFormat::of(FormatKind::Percent));
  ASSERT_TRUE(apply_and_commit(doc, A::SetCell{0, kSheetA, 1, 1, "", "date:US"}));
  sheet = doc_read_sheet(doc, 0, Currency::USD);
  EXPECT_EQ(sheet.formats.at({1, 1}), NumberFormat::of_date(DateStyle::US));
}

TEST(ActionApply, SheetsArePlacedByTheirAnchors) {
  auto doc = two_sheet_workbook();
  // The first anchor names the sheet that should follow and the second the sheet that should come
  // before it: nothing after and B before appends the new sheet at the end.
  ASSERT_TRUE(apply_and_commit(doc, A::InsertSheet{0, {}, kSheetB, "Last", kFresh}));
  EXPECT_EQ(identities(doc), (std::vector<std::string>{kSheetA, kSheetB, kFresh}));
  // The last sheet to the front: a copy lands at 0 with everything the old entry held.
  doc_write_cell_input(doc, 2, 0, 0, "=1");
  doc_write_sheet_color(doc, 2, 4);
  // With A as the sheet to follow and nothing before, the sheet lands at the front even though the
  // action's old index is 2.
  ASSERT_TRUE(apply_and_commit(doc, A::MoveSheet{2, kFresh, 0, kSheetA, {}}));
  EXPECT_EQ(identities(doc), (std::vector<std::string>{kFresh, kSheetA, kSheetB}));
  EXPECT_EQ(doc_read_cell_input(doc, 0, 0, 0), "=1");
  EXPECT_EQ(doc_read_sheet_color(doc, 0), 4u);
  EXPECT_EQ(doc_sheet_names(doc)[0], "Last");

  // The copy goes directly after its source and is named after the source with " copy" added,
  // giving "First copy".
  ASSERT_TRUE(apply_and_commit(doc, A::DuplicateSheet{0, kSheetA, kFresh2}));
  EXPECT_EQ(identities(doc), (std::vector<std::string>{kFresh, kSheetA, kFresh2, kSheetB}));
  EXPECT_EQ(doc_sheet_names(doc)[2], "First copy");
  // Index 9 names no sheet, yet the delete succeeds because the identity decides the target.
  ASSERT_TRUE(apply_and_commit(doc, A::DeleteSheet{9, kFresh2}));
  // The stale index 0 is ignored: B is renamed where it now sits, at index 2, and the surrounding
  // spaces are kept as typed.
  ASSERT_TRUE(apply_and_commit(doc, A::RenameSheet{0, kSheetB, " Spaced "}));
  EXPECT_EQ(doc_sheet_names(doc)[2], " Spaced ");
}

TEST(ActionApply, AStrayListEntryKeepsItsSlotForAnchors) {
  auto doc = two_sheet_workbook();
  (void)doc.insert(*doc_lookup_sheets_list(doc), 1, std::string("stray"));
  ASSERT_TRUE(apply_and_commit(doc, A::InsertSheet{0, kSheetB, {}, "New", kFresh}));
  // The stray entry still occupies a slot, so the sheet inserted before B resolves to index 2 and
  // B moves to index 3.
  EXPECT_EQ(doc_resolve_sheet_identity(doc, kFresh), 2u);
  EXPECT_EQ(doc_resolve_sheet_identity(doc, kSheetB), 3u);
}

TEST(ActionApply, ImportAppendsSheetsWithTheirCells) {
  auto doc = two_sheet_workbook();
  // The second cell of sheet One has empty input but a text format, so it adds a format without an
  // input: one input and two formats in total.
  ImportedSheet one{"One", kFresh, {{0, 0, "a", "number"}, {0, 1, "", "text"}}};
  ImportedSheet two{"Two", kFresh2, {{2, 2, "=A1", std::nullopt}}};
  ASSERT_TRUE(apply_and_commit(doc, A::ImportSheets{{one, two}}));
  EXPECT_EQ(identities(doc), (std::vector<std::string>{kSheetA, kSheetB, kFresh, kFresh2}));
  const auto first = doc_read_sheet(doc, 2, Currency::USD);
  EXPECT_EQ(first.raw_inputs.size(), 1u);
  EXPECT_EQ(first.formats.size(), 2u);
  // The second imported sheet lands at index 3, and its formula input is stored verbatim at column
  // 2, row 2.
  EXPECT_EQ(doc_read_cell_input(doc, 3, 2, 2), "=A1");
}

TEST(ActionApply, CommentsAndChartsFollowTheirActions) {
  auto doc = two_sheet_workbook();
  ASSERT_TRUE(apply_and_commit(doc, A::ReplyComment{0, kSheetA, kThread, kFresh, "bob", "yes"}));
  ASSERT_TRUE(apply_and_commit(doc, A::SetCommentResolved{0, kSheetA, kThread, true}));
  ASSERT_TRUE(apply_and_commit(doc, A::EditComment{0, kSheetA, kThread, "edited"}));
  // Reply, resolve and edit have all been applied to the fixture's single thread before it is read
  // back.
  auto thread = doc_read_comments(doc, 0).at(0);
  EXPECT_TRUE(thread.resolved);
  EXPECT_EQ(thread.body, "edited");
  // Putting the thread again reopens it and keeps its replies.
  ASSERT_TRUE(apply_and_commit(doc, A::PutComment{0, kSheetA, kThread, 1, 1, 2, 2, "ann", "new"}));
  thread = doc_read_comments(doc, 0).at(0);
  EXPECT_FALSE(thread.resolved);
  EXPECT_EQ(thread.replies.size(), 1u);
  ASSERT_TRUE(apply_and_commit(doc, A::DeleteComment{0, kSheetA, kThread}));
  EXPECT_TRUE(doc_read_comments(doc, 0).empty());

  // The title keeps its spaces, and the kind text "line" is read back as ChartKind::Line.
  ASSERT_TRUE(apply_and_commit(doc, A::PutChart{0, kSheetB, kFresh2, " T ", "line", 0, 0, 2, 3}));
  EXPECT_EQ(doc_read_charts(doc, 1),
            (std::vector<ChartRecord>{{kFresh2, " T ", ChartKind::Line, 0, 0, 2, 3}}));
  ASSERT_TRUE(apply_and_commit(doc, A::DeleteChart{0, kSheetB, kFresh2}));
  EXPECT_TRUE(doc_read_charts(doc, 1).empty());
}

TEST(ActionApply, SettingsPutGivenValuesAndDeleteAbsentOnes) {
  auto doc = two_sheet_workbook();
  ASSERT_TRUE(
      apply_and_commit(doc, A::SetDocSettings{Currency::GBP, DateStyle::EU, TimeStyle::H12}));
  // Absent values are deleted rather than left as they were: the GBP currency and 12-hour time set
  // earlier read back as absent.
  ASSERT_TRUE(apply_and_commit(doc, A::SetDocSettings{std::nullopt, DateStyle::US, std::nullopt}));
  EXPECT_EQ(doc_read_settings(doc),
            (WorkbookConventions{std::nullopt, DateStyle::US, std::nullopt}));
}

// Row and column changes on small sheets.

TEST(LineChanges, DeleteRowMovesInputsRewritesFormulasAndLeavesClearedEntries) {
  // Inputs sit in column A at rows 2, 3 and 4 (A3, A4 and A5). A5 also has a percent format, and
  // B1 holds a formula that refers to A5 and to A3:A5.
  auto doc = two_sheet_workbook();
  doc_write_cell_input(doc, 0, 0, 2, "two");
  doc_write_cell_input(doc, 0, 0, 3, "three");
  doc_write_cell_input(doc, 0, 0, 4, "four");
  doc_write_cell_format(doc, 0, 0, 4, NumberFormat::of(FormatKind::Percent));
  doc_write_cell_input(doc, 0, 1, 0, "=A5+SUM(A3:A5)");
  doc.commit();
  // Deleting row 3 (A4) drops "three" and moves "four" and its format up to row 3. The formula
  // becomes A4+SUM(A3:A4), so the range shrinks by one row.
  ASSERT_TRUE(apply_and_commit(doc, A::DeleteRow{0, kSheetA, 3}));
  const auto sheet = doc_read_sheet(doc, 0, Currency::USD);
  EXPECT_EQ(sheet.raw_inputs.size(), 3u);
  EXPECT_EQ(sheet.raw_inputs.at({0, 2}), "two");
  EXPECT_EQ(sheet.raw_inputs.at({0, 3}), "four");
  EXPECT_EQ(sheet.raw_inputs.at({1, 0}), "=A4+SUM(A3:A4)");
  EXPECT_EQ(sheet.formats.size(), 1u);
  EXPECT_EQ(sheet.formats.at({0, 3}), NumberFormat::of(FormatKind::Percent));
  // The vacated entry under key "0,4" stays as a map, with its format reset to "general" and empty
  // raw text, instead of being removed.
  const ObjId old_four = *cell_entry(doc, 0, "0,4");
  EXPECT_EQ(doc.get(old_four, "fmt"), Value(std::string("general")));
  EXPECT_EQ(doc.get(old_four, "raw"), Value(std::string()));
}

TEST(LineChanges, CellsUnderNonCanonicalKeysMoveAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    QuilloAction action;
    std::optional<CellCoord> moved_to;  // none when the cell's line is deleted
  };
  // Each case starts from column 3, row 4. Inserting row 0 moves the cell to row 5, deleting row 0
  // moves it to row 3, and deleting row 4 removes it. The column cases shift the column in the
  // same way.
  const Case cases[] = {
      {"insert row", A::InsertRow{0, kSheetA, 0}, CellCoord{3, 5}},
      {"delete row", A::DeleteRow{0, kSheetA, 0}, CellCoord{3, 3}},
      {"delete its row", A::DeleteRow{0, kSheetA, 4}, std::nullopt},
      {"insert column", A::InsertColumn{0, kSheetA, 0}, CellCoord{4, 4}},
      {"delete column", A::DeleteColumn{0, kSheetA, 0}, CellCoord{2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = two_sheet_workbook();
    // The key "03,4" has a leading zero, yet it still reads as column 3, row 4, as the one-input
    // check below confirms.
    const ObjId cell = doc_map_entry_or_create(doc, *doc_cells_map(doc, 0), "03,4");
    ASSERT_TRUE(doc.put(cell, "raw", std::string("x")));
    ASSERT_TRUE(doc.put(cell, "fmt", std::string("percent")));
    doc.commit();
    ASSERT_EQ(doc_read_sheet(doc, 0, Currency::USD).raw_inputs.size(), 1u);

    ASSERT_TRUE(apply_and_commit(doc, c.action));
    const auto sheet = doc_read_sheet(doc, 0, Currency::USD);
    EXPECT_EQ(sheet.raw_inputs.size(), c.moved_to ? 1u : 0u);
    EXPECT_EQ(sheet.formats.size(), c.moved_to ? 1u : 0u);
    if (c.moved_to) {
      EXPECT_EQ(sheet.raw_inputs.at(*c.moved_to), "x");
      EXPECT_EQ(sheet.formats.at(*c.moved_to), NumberFormat::of(FormatKind::Percent));
    }
    // In every case nothing remains under the non-canonical key, whether the cell moved to a
    // canonical key or was deleted.
    EXPECT_FALSE(cell_entry(doc, 0, "03,4"));
  }
}

TEST(LineChanges, InsertColumnMovesEverythingRight) {
  auto doc = two_sheet_workbook();
  // A1 refers to B1, B1 holds a text format, and a chart covers columns 0 to 1; inserting column 0
  // shifts each of them right by one.
  doc_write_cell_input(doc, 0, 0, 0, "=B1");
  doc_write_cell_format(doc, 0, 1, 0, NumberFormat::of(FormatKind::Text));
  doc_write_chart(doc, 0, {kFresh, "T", ChartKind::Column, 0, 0, 1, 1});
  doc.commit();
  ASSERT_TRUE(apply_and_commit(doc, A::InsertColumn{0, kSheetA, 0}));
  const auto sheet = doc_read_sheet(doc, 0, Currency::USD);
  EXPECT_EQ(sheet.raw_inputs.at({1, 0}), "=C1");
  EXPECT_EQ(sheet.formats.at({2, 0}), NumberFormat::of(FormatKind::Text));
  const auto chart = doc_read_charts(doc, 0).at(0);
  EXPECT_EQ((std::array{chart.c0, chart.r0, chart.c1, chart.r1}), (std::array{1u, 0u, 2u, 1u}));
  // The fixture's first comment thread is expected at column 1 for both corners after the shift.
  const auto thread = doc_read_comments(doc, 0).at(0);
  EXPECT_EQ((std::array{thread.c0, thread.c1}), (std::array{1u, 1u}));
}

TEST(LineChanges, DeletedRowRemovesCollapsesOrShiftsAnchors) {
  auto doc = two_sheet_workbook();
  const std::string a = "a0000000-0000-4000-8000-000000000000";
  const std::string b = "b0000000-0000-4000-8000-000000000000";
  const std::string c = "c0000000-0000-4000-8000-000000000000";
  // The fixture's own thread is removed first, so only the three threads written below are
  // counted.
  doc_delete_comment(doc, 0, kThread);
  doc_write_chart(doc, 0, {a, "spans 5..9", ChartKind::Line, 0, 4, 1, 8});
  doc_write_chart(doc, 0, {b, "below", ChartKind::Line, 0, 6, 1, 9});
  doc_write_comment(doc, 0, {a, "ann", "rows 5..9", {}, 0, 4, 2, 8, false});
  doc_write_comment(doc, 0, {b, "ann", "row 5 only", {{c, "bob", "reply"}}, 3, 4, 3, 4, false});
  doc_write_comment(doc, 0, {c, "ann", "above", {}, 0, 0, 0, 1, false});
  doc.commit();
  // Deleting row index 4 is expected to remove chart a, which starts on that row, and to shift
  // chart b from rows 6..9 to 5..8. Thread b, anchored to row 4 alone, goes with its reply, and
  // thread c above is untouched.
  ASSERT_TRUE(apply_and_commit(doc, A::DeleteRow{0, kSheetA, 4}));

  const auto charts = doc_read_charts(doc, 0);
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(charts[0].id, b);
  EXPECT_EQ((std::array{charts[0].r0, charts[0].r1}), (std::array{5u, 8u}));
  const auto threads = doc_read_comments(doc, 0);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0].id, a);
  EXPECT_EQ((std::array{threads[0].c0, threads[0].r0, threads[0].c1, threads[0].r1}),
            (std::array{2u, 7u, 2u, 7u}));
  EXPECT_EQ(threads[1].id, c);
  // Thread b's reply was the only reply written, so the replies submap is left with no keys.
  EXPECT_EQ(doc.keys(doc_sheet_submap(doc, 0, "comment_replies").front()).size(), 0u);
}

TEST(LineChanges, InsertionNeverPushesContentPastTheGrid) {
  struct Case {
    std::string name;
    QuilloAction action;
    std::function<void(Document&)> content;
    std::string refusal;
  };
  // The last row index is 1048575 and the last column index is 16383. Content on either would be
  // pushed off the grid, and so would a stored row key of 4294967295.
  const std::string rows = "row insertion would push cells past the last row";
  const std::string cols = "column insertion would push cells past the last column";
  const std::vector<Case> cases = {
      {"input on last row", A::InsertRow{0, kSheetA, 0},
       [](Document& d) { doc_write_cell_input(d, 0, 0, 1048575, "x"); }, rows},
      {"format on last row", A::InsertRow{0, kSheetA, 7},
       [](Document& d) {
         doc_write_cell_format(d, 0, 3, 1048575, NumberFormat{FormatKind::Number});
       },
       rows},
      {"chart corner on last row", A::InsertRow{0, kSheetA, 0},
       [](Document& d) {
         doc_write_chart(d, 0, {kFresh, "T", ChartKind::Line, 0, 0, 0, 1048575});
       },
       rows},
      {"comment on last column", A::InsertColumn{0, kSheetA, 0},
       [](Document& d) {
         doc_write_comment(d, 0, {kFresh, "a", "b", {}, 16383, 0, 16383, 0, false});
       },
       cols},
      {"stored key past the grid", A::InsertRow{0, kSheetA, 0},
       [](Document& d) { doc_write_cell_input(d, 0, 0, 4294967295u, "x"); }, rows},
      {"input on last column", A::InsertColumn{0, kSheetA, 16382},
       [](Document& d) { doc_write_cell_input(d, 0, 16383, 5, "x"); }, cols},
      {"last row is fine for columns", A::InsertColumn{0, kSheetA, 0},
       [](Document& d) { doc_write_cell_input(d, 0, 0, 1048575, "x"); }, ""},
      {"next-to-last row moves down", A::InsertRow{0, kSheetA, 0},
       [](Document& d) { doc_write_cell_input(d, 0, 0, 1048574, "x"); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = two_sheet_workbook();
    c.content(doc);
    doc.commit();
    // Heads are captured after the commit, so a refusal can be shown to add no history.
    const auto heads = doc.heads();
    // The action is applied without a commit, so pending_operations shows whether a refused action
    // wrote anything.
    const auto result = apply_quillo_action(c.action, doc);
    if (c.refusal.empty()) {
      EXPECT_TRUE(result.has_value());
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), action_error(c.refusal));
    EXPECT_EQ(doc.pending_operations(), 0u);
    EXPECT_EQ(doc.heads(), heads);
  }
}

TEST(ActionApply, SheetTargetIsResolvedAgainByIdentity) {
  const auto doc = two_sheet_workbook();
  // The identity alone decides the result: B resolves to index 1, and an identity absent from the
  // workbook is refused.
  EXPECT_EQ(check_sheet_target(doc, kSheetB), 1u);
  EXPECT_EQ(check_sheet_target(doc, kFresh).error(), action_error("sheet target no longer exists"));
}

}  // namespace
}  // namespace quillo::testing
