// Every toolbar and menu command against a real document, refusals included.

#include <gtest/gtest.h>

#include "app/menu_commands.h"
#include "app_fixture.h"
#include "app_test_seam.h"
#include "doc/doc_settings.h"
#include "grid/grid_editor.h"

namespace quillo::testing {
namespace {

// Fixes the window bounds at 1280 by 800 so that the layout, hit targets and grid viewport have
// known sizes. run sends one menu command through app.run with run_menu_command, with parameter 0
// unless another is given.
struct MenuFixture : AppFixture {
  MenuFixture() { app.set_bounds({0, 0, 1280, 800}); }
  void run(MenuCode code, std::uint8_t parameter = 0) {
    app.run(doc, run_menu_command, MenuCommand{code, parameter});
  }
};

// Each case gets a fresh fixture with B2:C3 selected, so no format carries over between cases. The
// parameter picks the variant: here Currency with 1 gives EUR, Date with 3 gives Long, and Time
// with 1 gives H12.
TEST(MenuCommands, FormatCommandsWriteEverySelectedCell) {
  struct Case {
    MenuCommand command;
    NumberFormat format;
    const char* status;
  };
  const Case cases[] = {
      {{MenuCode::Number, 0}, NumberFormat::of(FormatKind::Number), "Applied Number to B2:C3"},
      {{MenuCode::Currency, 1},
       NumberFormat::of_currency(Currency::EUR),
       "Applied Currency (EUR) to B2:C3"},
      {{MenuCode::Date, 3}, NumberFormat::of_date(DateStyle::Long), "Applied Date to B2:C3"},
      {{MenuCode::Time, 1}, NumberFormat::of_time(TimeStyle::H12), "Applied Time to B2:C3"},
      {{MenuCode::Text, 0}, NumberFormat::of(FormatKind::Text), "Applied Text to B2:C3"},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    // Zero-based columns and rows 1 to 2, which the status names as B2:C3.
    f.grid().select_cell_range(1, 1, 2, 2);
    // Exactly one dispatch while the counter lives, so all four cells are written by a single
    // action, not one per cell.
    DispatchCounter counter;
    f.app.run(f.doc, run_menu_command, c.command);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(f.app.status_line().message(), c.status);
    for (std::uint32_t col : {1u, 2u}) {
      for (std::uint32_t row : {1u, 2u}) EXPECT_EQ(f.stored_format(0, col, row), c.format);
    }
    // A1 lies outside the selection and must keep its default-constructed format.
    EXPECT_EQ(f.stored_format(0, 0, 0), NumberFormat{});
  }

  MenuFixture f;
  f.grid().select_cell_range(1, 1, 2, 2);
  // Percent comes first so the clear has a non-default format to remove.
  f.run(MenuCode::Percent);
  f.run(MenuCode::ClearFormat);
  EXPECT_EQ(f.stored_format(0, 2, 2), NumberFormat::of(FormatKind::General));
  EXPECT_EQ(f.app.status_line().message(), "Cleared format on B2:C3");
}

// The editor holds 0.25 for A1. The format command must write that text first, so the cell ends
// with both the typed input and Percent, and no editor stays open.
TEST(MenuCommands, FormatCommitsAnOpenEditFirst) {
  MenuFixture f;
  begin_edit(f.grid(), "0.25");
  f.run(MenuCode::Percent);
  EXPECT_FALSE((f.app.grid().editor() != nullptr));
  EXPECT_EQ(f.stored_raw(0, 0, 0), "0.25");
  EXPECT_EQ(f.stored_format(0, 0, 0), NumberFormat::of(FormatKind::Percent));
}

// Column A rows 1 to 20001 is more cells than one action may carry, so both commands are refused.
// Unchanged heads show nothing reached the document, and the editor, its text and the selection
// all survive.
TEST(MenuCommands, OversizedFormatIsRefusedAndKeepsTheEditor) {
  MenuFixture f;
  f.grid().select_cell_range(0, 0, 0, 20000);
  begin_edit(f.grid(), "typed");
  const auto heads = f.doc.heads();
  for (const MenuCode code : {MenuCode::Number, MenuCode::ClearFormat}) {
    f.run(code);
    EXPECT_EQ(f.doc.heads(), heads);
    ASSERT_TRUE((f.app.grid().editor() != nullptr));
    EXPECT_EQ(f.app.grid().editor()->text(), "typed");
    EXPECT_EQ(f.app.grid().selection().selection_bounds(), (CellBounds{0, 0, 0, 20000}));
  }
  // Only the last refusal, from ClearFormat, remains on the status line.
  EXPECT_EQ(f.app.status_line().message(), "Clear format refused: too many cells in one action");
}

// Column C holds 1, 2, =A1, 4, x, 5, 6, 7 in C2 to C9. AutoSum at C10 walks up from C9 and stops
// at the text in C6, so the run is C7:C9.
TEST(MenuCommands, AutoSumSumsTheRunAbove) {
  MenuFixture f;
  f.type({{2, 1, "1"},
          {2, 2, "2"},
          {2, 3, "=A1"},
          {2, 4, "4"},
          {2, 5, "x"},
          {2, 6, "5"},
          {2, 7, "6"},
          {2, 8, "7"}});
  f.grid().select_cell(2, 9);
  f.run(MenuCode::AutoSum);
  EXPECT_EQ(f.stored_raw(0, 2, 9), "=SUM(C7:C9)");
  EXPECT_EQ(f.app.status_line().message(), "Inserted =SUM(C7:C9)");

  struct Case {
    std::uint32_t col, row;
    const char* status;
  };
  // C1 has no row above it, column E is empty above E6, and C7 sits right under the text x. Each
  // refusal sets a status and leaves the heads unchanged.
  for (const Case c : {Case{2, 0, "Nothing above to sum"}, Case{4, 5, "No numeric run above"},
                       Case{2, 6, "No numeric run above"}}) {
    const auto heads = f.doc.heads();
    f.grid().select_cell(c.col, c.row);
    f.run(MenuCode::AutoSum);
    EXPECT_EQ(f.app.status_line().message(), c.status);
    EXPECT_EQ(f.doc.heads(), heads);
  }
}

TEST(MenuCommands, SheetFileSettingsAndViewCommands) {
  MenuFixture f;
  // The edit in A1 of the first sheet must be written before the new sheet is added and made
  // active at index 1.
  begin_edit(f.grid(), "kept");
  f.run(MenuCode::NewSheet);
  EXPECT_EQ(f.stored_raw(0, 0, 0), "kept");
  EXPECT_EQ(doc_sheet_names(f.doc), (std::vector<std::string>{"Sheet1", "Sheet2"}));
  EXPECT_EQ(f.app.projection().active_sheet(), 1u);

  f.run(MenuCode::ImportCsv);
  EXPECT_EQ(f.app.status_line().message(), "Choose a .csv file to import…");
  EXPECT_TRUE(f.app.interchange().chooser_open());

  // A fresh fixture, since f still has its import chooser open.
  MenuFixture g;
  g.run(MenuCode::ExportOds);
  EXPECT_EQ(g.app.status_line().message(), "Choose where to save…");

  // The seam opens the Format menu directly; opening the settings must close it.
  QuilloAppTestSeam::popups(g.app).open_menu(ToolbarMenu::Format);
  g.run(MenuCode::DocumentSettings);
  EXPECT_TRUE(g.app.popups().settings_open());
  EXPECT_EQ(g.app.popups().open_menu(), ToolbarMenu::None);
  EXPECT_EQ(g.app.chrome().hits().settings_options.size(), 18u);

  // Two runs turn formula view on and back off, each with its own status.
  g.run(MenuCode::FormulaView);
  EXPECT_TRUE(g.app.grid().formula_view());
  EXPECT_EQ(g.app.status_line().message(), "Showing formulas");
  g.run(MenuCode::FormulaView);
  EXPECT_FALSE(g.app.grid().formula_view());
  EXPECT_EQ(g.app.status_line().message(), "Showing results");
}

TEST(MenuCommands, SettingsChoicesReachTheWorkbookAndTheFormatMenu) {
  MenuFixture f;
  // Option 3 of the currency group and option 1 of the clock group; the projection reads them back
  // as JPY and H12.
  f.app.run(f.doc, choose_settings_option, SettingsGroup::Currency, 3);
  f.app.run(f.doc, choose_settings_option, SettingsGroup::Clock, 1);
  EXPECT_EQ(f.app.projection().settings().currency, Currency::JPY);
  EXPECT_EQ(f.app.projection().settings().time_format, TimeStyle::H12);
  QuilloAppTestSeam::popups(f.app).open_menu(ToolbarMenu::Format);
  // Setting the bounds again lays the chrome out with the menu open, which rebuilds its hit list.
  f.app.set_bounds(f.app.chrome().bounds());
  // The third Format item now carries the workbook currency, 3, as its parameter.
  EXPECT_EQ(f.app.chrome().hits().menu_items[2].command, (MenuCommand{MenuCode::Currency, 3}));
  // The default value empties the currency setting, and the clock choice stays as it was.
  f.app.run(f.doc, choose_settings_option, SettingsGroup::Currency, kDefaultCurrencyValue);
  EXPECT_FALSE(f.app.projection().settings().currency);
  EXPECT_EQ(f.app.projection().settings().time_format, TimeStyle::H12);
}

TEST(MenuCommands, NameBoxGoesToCellsAndRanges) {
  MenuFixture f;
  // Selecting B3 (column 1, row 2) gives the name box its first text, and focusing the box closes
  // the tab menu opened through the seam.
  f.grid().select_cell(1, 2);
  QuilloAppTestSeam::popups(f.app).open_tab_menu(0);
  f.app.run(f.doc, focus_name_box);
  ASSERT_TRUE(f.app.popups().name_box());
  EXPECT_EQ(f.app.popups().name_box()->value(), "B3");
  EXPECT_FALSE(f.app.popups().tab_menu());

  struct Case {
    const char* text;
    CellBounds selected;
    const char* status;
  };
  // The cases run in order on one fixture. Spaces and lower case are accepted, and a one-cell
  // range is named as a cell. Invalid text keeps the D7 selection from the case before it, but
  // still closes the name box.
  const Case cases[] = {
      {" b2 : c4 ", {1, 1, 2, 3}, "Went to B2:C4"},
      {"b2:b2", {1, 1, 1, 1}, "Went to B2"},
      {"D7", {3, 6, 3, 6}, "Went to D7"},
      {"nope", {3, 6, 3, 6}, "Invalid cell reference: nope"},
      {"A1:zz", {3, 6, 3, 6}, "Invalid cell reference: A1:zz"},
  };
  for (const Case& c : cases) {
    f.app.run(f.doc, commit_name_box, c.text);
    EXPECT_FALSE(f.app.popups().name_box());
    EXPECT_EQ(f.app.grid().selection().selection_bounds(), c.selected) << c.text;
    EXPECT_EQ(f.app.status_line().message(), c.status);
  }

  // Going elsewhere writes what was being typed first.
  begin_edit(f.grid(), "typed");
  // The open edit lands in D7, the cell selected before the jump to A1.
  f.app.run(f.doc, commit_name_box, "A1");
  EXPECT_EQ(f.stored_raw(0, 3, 6), "typed");
  begin_edit(f.grid(), "stays");
  // An invalid reference writes nothing and keeps the editor with its text.
  f.app.run(f.doc, commit_name_box, "??");
  ASSERT_TRUE((f.app.grid().editor() != nullptr));
  EXPECT_EQ(f.app.grid().editor()->text(), "stays");
}

// Pins exact numbers for MenuFixture's 1280 by 800 bounds. The grid viewport equals the chrome's
// grid rect, and the cards anchor sits 28 below the grid's top.
TEST(MenuCommands, LayoutGivesTheGridItsArea) {
  MenuFixture f;
  EXPECT_EQ(f.app.grid().geometry().viewport(), f.app.chrome().rects().grid);
  EXPECT_EQ(f.app.grid().geometry().viewport(), (Rect{0, 84, 1280, 762}));
  EXPECT_EQ(f.app.chrome().cards_anchor(f.app.metrics().grid).top, 84.0 + 28.0);
}

}  // namespace
}  // namespace quillo::testing
