#include "app/sample_workbook.h"
#include "app/sheet_commands.h"
#include "app_test_seam.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"

namespace quillo::testing {
namespace {

using zarn::crdt::Document;

TEST(BlankWorkbook, EmptyDocumentGetsOneSheetAndNothingToSave) {
  Document doc;
  QuilloApp app;
  QuilloAppTestSeam::grid(app).select_cell(3, 3);
  build_sample_workbook(QuilloAppTestSeam::ready_parts(app), doc, std::nullopt);
  EXPECT_EQ(doc_sheet_names(doc), std::vector<std::string>{"Sheet1"});
  EXPECT_TRUE(doc_sheet_identity(doc, 0).has_value());
  EXPECT_EQ(doc.pending_operations(), 0u);
  EXPECT_EQ(app.projection().active_sheet(), 0u);
  EXPECT_EQ(app.grid().selection().active(), (CellCoord{0, 0}));
  EXPECT_TRUE(app.persistence().loaded());
  EXPECT_FALSE(doc.heads().empty());
  EXPECT_EQ(app.persistence().saved_heads(), doc.heads());

  // A refused first edit leaves the blank sheet in place.
  dispatch_quillo_action(app.dispatch_state(), doc,
                         QuilloAction::SetCell{0, "no-such-sheet", 0, 0, "1", std::nullopt});
  EXPECT_EQ(doc_sheet_count(doc), 1u);
}

TEST(BlankWorkbook, ExistingSheetsAreKeptAndSavedHeadsFollowTheLoad) {
  struct Case {
    const char* name;
    bool merged_equals_current;
    bool preload_history;
    bool expect_saved_current;
  };
  const Case cases[] = {
      {"merged file unchanged by the merge", true, false, true},
      {"merged file that the merge added to", false, false, false},
      {"document had history before the load", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f({"One", "Two", "Three"});
    const auto current = f.doc.heads();
    const Heads merged = c.merged_equals_current ? current : Heads{};
    if (c.preload_history) QuilloAppTestSeam::persistence(f.app).set_preload_heads(current);
    QuilloAppTestSeam::projection(f.app).set_active_sheet(2);
    f.grid().select_cell(5, 5);
    build_sample_workbook(QuilloAppTestSeam::ready_parts(f.app), f.doc, merged);
    EXPECT_EQ(doc_sheet_count(f.doc), 3u);
    EXPECT_EQ(f.doc.heads(), current);
    EXPECT_EQ(f.app.projection().active_sheet(), doc_read_active_sheet(f.doc));
    EXPECT_EQ(f.app.grid().selection().active().col, 0u);
    EXPECT_FALSE(f.app.persistence().preload_heads().has_value());
    EXPECT_EQ(f.app.persistence().saved_heads(), c.expect_saved_current ? current : Heads{});
    EXPECT_TRUE(f.app.persistence().loaded());
  }
}

class SampleWorkbook : public ::testing::Test {
 protected:
  SampleWorkbook() {
    app.set_screenshot_only(true);
    build_sample_workbook(QuilloAppTestSeam::ready_parts(app), doc, std::nullopt);
    app.refresh_after_change(doc);
  }
  const CellValue& value(std::uint32_t col, std::uint32_t row) {
    return *app.projection().active_cells()->value({col, row});
  }
  NumberFormat format(std::uint32_t col, std::uint32_t row) {
    return *app.projection().active_cells()->format({col, row});
  }

  Document doc;
  QuilloApp app;
};

TEST_F(SampleWorkbook, BudgetSheet) {
  EXPECT_EQ(app.projection().sheet_names(), (std::vector<std::string>{"Budget", "Sales"}));
  EXPECT_EQ(app.grid().selection().active(), (CellCoord{4, 1}));
  EXPECT_EQ(doc_read_cell_input(doc, 0, 4, 3), "=SUM(B4:D4)");
  EXPECT_EQ(doc_read_cell_input(doc, 0, 5, 5), "=AVERAGE(B6:D6)");
  EXPECT_EQ(doc_read_cell_input(doc, 0, 0, 5), "Entertainment");
  EXPECT_EQ(value(1, 6), CellValue::number(2040));
  EXPECT_EQ(value(2, 6), CellValue::number(2135));
  EXPECT_EQ(value(3, 6), CellValue::number(2180));
  EXPECT_EQ(value(4, 6), CellValue::number(6355));
  EXPECT_EQ(value(1, 9), CellValue::text("OK"));
  EXPECT_EQ(value(1, 10), CellValue::number(560));
  EXPECT_EQ(format(4, 6), NumberFormat::of_currency(Currency::USD));
  EXPECT_EQ(format(5, 2).kind, FormatKind::Number);
  EXPECT_EQ(format(1, 11).kind, FormatKind::Percent);
  EXPECT_EQ(format(6, 1), NumberFormat::of_date(DateStyle::ISO));
  EXPECT_EQ(format(1, 8), NumberFormat::of_currency(Currency::USD));
  EXPECT_EQ(app.projection().active_cells()->value_count(), 52u);
}

TEST_F(SampleWorkbook, SalesSheet) {
  app.run(doc, switch_to_sheet, 1);
  EXPECT_EQ(value(5, 5), CellValue::number(202500));
  EXPECT_EQ(doc_read_cell_input(doc, 1, 6, 3), "=(E4-B4)/B4");
  EXPECT_EQ(format(5, 5), NumberFormat::of_currency(Currency::EUR));
  EXPECT_EQ(format(6, 5).kind, FormatKind::Percent);  // formatted though empty
  EXPECT_EQ(app.projection().active_cells()->value({6, 5}), nullptr);
  EXPECT_EQ(app.projection().active_cells()->value_count(), 41u);
}

TEST_F(SampleWorkbook, AnnotationsAddTwoChartsAndAResolvedThread) {
  app.run(doc, add_sample_annotations);
  const auto charts = doc_read_charts(doc, 0);
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_EQ(app.projection().charts(), charts);
  const auto comments = doc_read_comments(doc, 0);
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_TRUE(comments[0].resolved);
  EXPECT_EQ(comments[0].body, "Check the rent increase before sending this budget.");
  EXPECT_EQ(std::tie(comments[0].c0, comments[0].r0, comments[0].c1, comments[0].r1),
            std::make_tuple(1u, 1u, 4u, 1u));
  ASSERT_EQ(comments[0].replies.size(), 1u);
  EXPECT_EQ(comments[0].replies[0].body, "I will verify the change.");
  EXPECT_NE(comments[0].replies[0].author, comments[0].author);
  EXPECT_EQ(app.status_line().message(), "2 charts and 1 resolved comment thread added");
}

}  // namespace
}  // namespace quillo::testing
