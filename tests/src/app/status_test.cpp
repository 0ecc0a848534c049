/*
 * Tests the status line's text, which joins the current status message with a Sum, Avg and Count
 * summary of the selected numbers. The summary takes its currency or percent style from the active
 * cell's format, and a lone formatted number shows its format label instead. The fixture types 1,
 * 2 and 3 into B1:B3, 50% into C1 and text into D1. Most tests select a range, optionally show a
 * message and then read status_summary_text. update_status_summary also decides whether the bubble
 * is shown again at a given instant.
 */
#include <gtest/gtest.h>

#include "app/status_summary.h"
#include "app_fixture.h"
#include "app_test_seam.h"

namespace quillo::testing {
namespace {

using zarn::ui::clock::Instant;

class StatusLine : public ::testing::Test {
 protected:
  StatusLine() { f.type({{1, 0, "1"}, {1, 1, "2"}, {1, 2, "3"}, {2, 0, "50%"}, {3, 0, "text"}}); }
  std::string shown() {
    return status_summary_text(f.app.status_line(), f.app.grid(), f.app.projection())
        .value_or("<none>");
  }

  AppFixture f;
};

TEST_F(StatusLine, SummaryOfSelectedNumbers) {
  struct Case {
    const char* status;
    std::uint32_t c0, r0, c1, r1;
    const char* expected;
  };
  // B1:D3 counts 1, 2, 3 and 0.5: sum 6.5, avg 6.5 / 4 = 1.625 shown as 1.63, count 4, while D1's
  // text is skipped. "Ready" and blank messages are not shown, and other messages are trimmed and
  // joined to the summary with a dot separator.
  const Case cases[] = {
      {"Ready", 1, 0, 1, 2, "Sum 6.00    Avg 2.00    Count 3"},
      {"", 1, 0, 3, 2, "Sum 6.50    Avg 1.63    Count 4"},
      {"   ", 1, 1, 1, 1, "<none>"},  // one number, General cell
      {"Deleted chart", 1, 0, 1, 1, "Deleted chart    ·    Sum 3.00    Avg 1.50    Count 2"},
      {"  Deleted chart ", 3, 0, 3, 5, "Deleted chart"},
      {"Ready", 3, 0, 3, 9, "<none>"},  // text never counts
  };
  f.app.refresh_after_change(f.doc);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    QuilloAppTestSeam::status_line(f.app).show(c.status);
    f.grid().select_cell_range(c.c0, c.r0, c.c1, c.r1);
    // The active format is refreshed per case because each new selection moves the active cell.
    QuilloAppTestSeam::status_line(f.app).set_active_format(
        active_cell_format(f.app.grid(), f.app.projection()));
    EXPECT_EQ(shown(), c.expected);
  }
}

TEST_F(StatusLine, SummaryUsesTheActiveCellsCurrencyOrPercent) {
  f.dispatch(new_set_formats_action(0, *doc_sheet_identity(f.doc, 0),
                                    {{1, 0, NumberFormat::of_currency(Currency::USD)},
                                     {1, 1, NumberFormat::of_currency(Currency::USD)},
                                     {1, 2, NumberFormat::of_currency(Currency::USD)}}));
  f.app.refresh_after_change(f.doc);
  f.grid().select_cell_range(1, 0, 1, 2);
  EXPECT_EQ(shown(), "Sum $6.00    Avg $2.00    Count 3");
  // Anchor B2, active C1. B1:C2 holds 1, 2 and 0.5, so sum 3.5 shows as 350.00% and avg 3.5 / 3 as
  // 116.67%, styled by C1's percent format.
  f.grid().select_cell_range(1, 1, 2, 0);  // active cell C1 holds a percent
  EXPECT_EQ(shown(), "Sum 350.00%    Avg 116.67%    Count 3");
}

TEST_F(StatusLine, FormatLabelOfALoneFormattedCell) {
  f.grid().select_cell(2, 0);
  update_status_summary(QuilloAppTestSeam::status_line(f.app), f.app.grid(), f.app.projection(),
                        Instant{});
  EXPECT_EQ(f.app.status_line().summary(), "Percent");
}

TEST_F(StatusLine, WholeColumnSelectionCountsStoredNumbersOnly) {
  // Only the three stored numbers in the whole column are counted, not every row of it.
  f.grid().select_cell_range(1, 0, 1, kGridRows - 1);
  EXPECT_EQ(shown(), "Sum 6.00    Avg 2.00    Count 3");
}

TEST_F(StatusLine, BubbleIsPokedOnlyWhenTheTextChanges) {
  const Instant t0{std::chrono::seconds(100)};
  f.grid().select_cell(0, 5);
  QuilloAppTestSeam::status_line(f.app).show("Copied A1");
  update_status_summary(QuilloAppTestSeam::status_line(f.app), f.app.grid(), f.app.projection(),
                        t0);
  EXPECT_EQ(f.app.status_line().summary(), "Copied A1");
  EXPECT_TRUE(f.app.status_line().bubble().is_visible(t0));

  // The same message again, after the pill faded: nothing new to show.
  const Instant later = t0 + std::chrono::seconds(10);
  QuilloAppTestSeam::status_line(f.app).show("Copied A1");
  update_status_summary(QuilloAppTestSeam::status_line(f.app), f.app.grid(), f.app.projection(),
                        later);
  // Showing the same message again does not re-poke the bubble, so ten seconds on it has faded.
  EXPECT_FALSE(f.app.status_line().bubble().is_visible(later));

  QuilloAppTestSeam::status_line(f.app).show("Ready");
  update_status_summary(QuilloAppTestSeam::status_line(f.app), f.app.grid(), f.app.projection(),
                        later);
  // "Ready" is not shown, and A6 selects no numbers, so the summary is empty.
  EXPECT_EQ(f.app.status_line().summary(), "");
  EXPECT_FALSE(f.app.status_line().bubble().is_visible(later));
}

}  // namespace
}  // namespace quillo::testing
