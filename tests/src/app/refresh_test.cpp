#include <gtest/gtest.h>

#include <memory>

#include "app/sheet_commands.h"
#include "app/sheet_derivation.h"
#include "app/status_summary.h"
#include "app_fixture.h"
#include "app_test_seam.h"
#include "doc/doc_settings.h"
#include "grid/grid_editor.h"
#include "grid/grid_keys.h"
#include "model/cell_input.h"

namespace quillo::testing {
namespace {

NumberFormat currency(Currency c) {
  return NumberFormat::of_currency(c);
}
NumberFormat format_of(const QuilloApp& app, std::uint32_t col, std::uint32_t row) {
  const NumberFormat* format = app.projection().active_cells()->format({col, row});
  return format ? *format : NumberFormat{};
}

TEST(Refresh, ProjectsNamesValuesAndShownTextsOfEverySheet) {
  AppFixture f({"Costs", "Notes"});
  f.dispatch(new_set_cells_action(0, *doc_sheet_identity(f.doc, 0),
                                  {{1, 0, "=A1*2", std::nullopt},
                                   {0, 0, "5", currency(Currency::EUR)},
                                   {0, 1, "hello", std::nullopt}}));
  f.dispatch(
      new_set_cells_action(1, *doc_sheet_identity(f.doc, 1), {{2, 3, "=1/0", std::nullopt}}));
  f.app.refresh_after_change(f.doc);

  EXPECT_EQ(f.app.projection().sheet_names(), (std::vector<std::string>{"Costs", "Notes"}));
  ASSERT_EQ(f.app.projection().projected_sheets().size(), 2u);
  EXPECT_EQ(f.app.projection().projected_sheets()[0].identity, *doc_sheet_identity(f.doc, 0));
  EXPECT_EQ(f.app.projection().projected_sheets()[0].name, "Costs");
  // Sorted by row, then column; B1 shows in the currency it inherits from A1.
  EXPECT_EQ(projected_cells(f.app.projection().projected_sheets()[0]),
            (std::vector<ProjectedCell>{
                {"5", "5,00 €", 0, 0}, {"=A1*2", "10,00 €", 1, 0}, {"hello", "hello", 0, 1}}));
  EXPECT_EQ(projected_cells(f.app.projection().projected_sheets()[1]),
            (std::vector<ProjectedCell>{{"=1/0", "#DIV/0!", 2, 3}}));

  EXPECT_EQ(*f.value(1, 0), CellValue::number(10));
  EXPECT_EQ(format_of(f.app, 1, 0), currency(Currency::EUR));
  EXPECT_EQ(f.app.projection().derived_sheet()->heads, f.doc.heads());
  EXPECT_EQ(f.app.projection().workbook_heads(), f.doc.heads());
  EXPECT_EQ(f.app.grid().cells().cell_display_value(1, 0), CellValue::number(10));
  EXPECT_EQ(f.app.grid().cells().cell_format_bytes(1, 0), currency(Currency::EUR));
}

TEST(Refresh, InferenceReadsStoredFormatsOnly) {
  AppFixture f;
  const auto id = *doc_sheet_identity(f.doc, 0);
  f.dispatch(new_set_cells_action(0, id,
                                  {{0, 0, "0.5", NumberFormat::of(FormatKind::Percent)},
                                   {1, 0, "=A1", std::nullopt},
                                   {2, 0, "=B1", std::nullopt},
                                   {3, 0, "=A1", NumberFormat::of(FormatKind::Number)}}));
  f.app.refresh_after_change(f.doc);
  EXPECT_EQ(format_of(f.app, 1, 0).kind, FormatKind::Percent);  // inferred
  EXPECT_EQ(format_of(f.app, 2, 0).kind, FormatKind::General);  // not inherited twice
  EXPECT_EQ(format_of(f.app, 3, 0).kind, FormatKind::Number);   // explicit format kept
  const auto cells = projected_cells(f.app.projection().projected_sheets()[0]);
  EXPECT_EQ(cells[1].shown(), "50.00%");
  EXPECT_EQ(cells[2].shown(), "0.5");
}

TEST(Refresh, SecondRefreshWithoutChangeKeepsEverything) {
  AppFixture f;
  f.type({{0, 0, "7"}});
  // A sheet list read again would be a new one, in storage of its own.
  const std::string* names = f.app.projection().sheet_names().data();
  f.widget().clear_redraw_flags();
  f.app.refresh_after_change(f.doc);
  EXPECT_EQ(f.app.projection().sheet_names().data(), names);
  EXPECT_FALSE(f.widget().needs_redraw());
}

TEST(Refresh, ActiveSheetChangeAloneRereadsOnlyThatSheet) {
  AppFixture f({"One", "Two"});
  f.dispatch(new_set_cells_action(1, *doc_sheet_identity(f.doc, 1), {{0, 0, "2", std::nullopt}}));
  f.app.refresh_after_change(f.doc);
  const std::string* names = f.app.projection().sheet_names().data();
  QuilloAppTestSeam::projection(f.app).set_active_sheet(1);
  f.app.refresh_after_change(f.doc);
  EXPECT_EQ(f.app.projection().sheet_names().data(), names);
  EXPECT_EQ(f.app.projection().derived_sheet_index(), 1u);
  EXPECT_EQ(*f.value(0, 0), CellValue::number(2));
}

TEST(Refresh, ClampsTheActiveSheet) {
  AppFixture f({"One", "Two"});
  QuilloAppTestSeam::projection(f.app).set_active_sheet(9);
  f.app.refresh_after_change(f.doc);
  EXPECT_EQ(f.app.projection().active_sheet(), 1u);
  EXPECT_EQ(f.app.projection().derived_sheet_index(), 1u);

  AppFixture empty({});
  QuilloAppTestSeam::projection(empty.app).set_active_sheet(3);
  empty.app.refresh_after_change(empty.doc);
  EXPECT_EQ(empty.app.projection().active_sheet(), 0u);
  EXPECT_TRUE(empty.app.projection().sheet_names().empty());
  EXPECT_EQ(empty.app.projection().active_cells()->value_count(), 0u);
}

TEST(Refresh, SettingsAndTabColoursFollowTheDocument) {
  AppFixture f;
  f.dispatch(QuilloAction::SetDocSettings{Currency::GBP, std::nullopt, TimeStyle::H12});
  f.dispatch(QuilloAction::SetSheetColor{0, *doc_sheet_identity(f.doc, 0), 3u});
  f.app.refresh_after_change(f.doc);
  EXPECT_EQ(f.app.projection().settings(),
            (WorkbookConventions{Currency::GBP, std::nullopt, TimeStyle::H12}));
  EXPECT_EQ(f.app.projection().currency(), Currency::GBP);
  EXPECT_EQ(f.app.projection().tab_colors(), (std::vector<std::optional<std::uint32_t>>{3u}));
}

// A typed edit re-derives only the edited sheet; the outcome must equal reading everything.
TEST(Refresh, EditedSheetProjectionEqualsAFullRead) {
  AppFixture f({"One", "Two", "Three"});
  f.dispatch(new_set_cells_action(0, *doc_sheet_identity(f.doc, 0), {{0, 0, "1", std::nullopt}}));
  f.dispatch(new_set_cells_action(2, *doc_sheet_identity(f.doc, 2), {{0, 0, "3", std::nullopt}}));
  QuilloAppTestSeam::projection(f.app).set_active_sheet(1);
  f.app.refresh_after_change(f.doc);
  f.type({{0, 0, "$4"}, {1, 0, "=A1*2"}});

  QuilloApp fresh;
  QuilloAppTestSeam::projection(fresh).set_active_sheet(1);
  fresh.refresh_after_change(f.doc);
  EXPECT_EQ(f.app.projection().projected_sheets(), fresh.projection().projected_sheets());
  EXPECT_EQ(f.app.projection().sheet_names(), fresh.projection().sheet_names());
  EXPECT_EQ(derived_cells_of(f.app), derived_cells_of(fresh));
  EXPECT_EQ(projected_cells(f.app.projection().projected_sheets()[1])[1].shown(), "$8.00");
}

// Each typed edit patches the active sheet's inputs instead of reading them again; after every
// step the view must equal what a full read of the document gives.
TEST(Refresh, SequenceOfTypedEditsMatchesFullReads) {
  AppFixture f({"One", "Two"});
  const std::vector<std::vector<GridEdit>> steps = {
      {{0, 0, "$5"}, {1, 0, "=A1*2"}, {2, 0, "=B1+1"}},
      {{0, 0, "7"}},                 // keeps the currency; B1 still inherits it
      {{0, 0, "40%"}},               // stored format changes: B1 now percent
      {{1, 0, ""}},                  // clears a formula without a format
      {{0, 0, ""}},                  // clears an input whose format stays
      {{3, 3, "1"}, {3, 3, "=A1"}},  // the same cell twice: the last write wins
      {{4, 4, "2024-03-05"}, {5, 4, "=E5+1"}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    f.type(steps[i]);
    QuilloApp fresh;
    fresh.refresh_after_change(f.doc);
    EXPECT_EQ(f.app.projection().projected_sheets(), fresh.projection().projected_sheets());
    EXPECT_EQ(derived_cells_of(f.app), derived_cells_of(fresh));
    EXPECT_EQ(grid_cells_of(f.app), grid_cells_of(fresh));
  }
}

// An edit that changes most of a sheet re-indexes the search from a snapshot that reads the
// active sheet's derivation until the search next runs. Edits meanwhile take the re-index
// back, write the derivation in place and give the re-index again; a search then finds what
// the sheet now shows, and only that.
TEST(Refresh, EditsWhileAReindexWaitsWriteTheSheetInPlace) {
  AppFixture f;
  std::vector<GridEdit> chain{{0, 0, "1"}};
  for (std::uint32_t row = 1; row < 200; ++row) {
    chain.push_back({0, row, "=A" + std::to_string(row) + "+1"});
  }
  f.type(chain);
  const auto cells = [&] { return f.app.projection().projected_sheets()[0].derived.get(); };
  const auto finds = [&](std::string_view text) {
    return !f.app.search().catalog->search_limited(text, 10).empty();
  };
  f.app.search().catalog->settle();  // the search has run: nothing waits
  f.type({{0, 0, "5000"}});          // every cell of the chain changes: a re-index waits
  const SheetDerivation* before = cells();
  ASSERT_NE(before, nullptr);
  f.type({{0, 0, "7000"}});
  EXPECT_EQ(cells(), before);
  f.type({{1, 0, "word"}});  // a single new cell while the re-index still waits
  for (const auto& [text, found] : std::vector<std::pair<std::string_view, bool>>{
           {"7199", true}, {"word", true}, {"5199", false}, {"1000", false}}) {
    EXPECT_EQ(finds(text), found) << text;
  }
}

// A copy of the projected sheets (as a search snapshot on another thread holds one) reads the
// active derivation as it was: an edit meanwhile goes to a derivation of its own, and once the
// copy is let go, edits write in place again.
TEST(Refresh, AnEditNeverWritesTheDerivationASnapshotStillReads) {
  AppFixture f;
  f.type({{0, 0, "1"}, {1, 0, "=A1*2"}});
  auto snapshot =
      std::make_unique<std::vector<ProjectedSheet>>(f.app.projection().projected_sheets());
  const SheetDerivation* held = (*snapshot)[0].derived.get();
  ASSERT_NE(held, nullptr);
  f.type({{0, 0, "5"}});
  EXPECT_EQ(projected_cells((*snapshot)[0]),
            (std::vector<ProjectedCell>{{"1", "1", 0, 0}, {"=A1*2", "2", 1, 0}}));
  const auto& now = f.app.projection().projected_sheets()[0];
  EXPECT_NE(now.derived.get(), held);
  EXPECT_EQ(projected_cells(now),
            (std::vector<ProjectedCell>{{"5", "5", 0, 0}, {"=A1*2", "10", 1, 0}}));
  EXPECT_EQ(f.app.grid().cells().cell_display_value(1, 0), CellValue::number(10));

  snapshot.reset();
  const SheetDerivation* current = f.app.projection().projected_sheets()[0].derived.get();
  f.type({{0, 0, "6"}});
  EXPECT_EQ(f.app.projection().projected_sheets()[0].derived.get(), current);
  EXPECT_EQ(f.app.grid().cells().cell_display_value(1, 0), CellValue::number(12));
}

TEST(Refresh, TypedEditLeavesOtherSheetsProjectionsAlone) {
  AppFixture f({"One", "Two"});
  f.type({{0, 0, "1"}});
  QuilloAppTestSeam::projection(f.app).set_active_sheet(1);
  f.app.refresh_after_change(f.doc);
  // The sheet left is listed from its derivation; the one shown is read from its own.
  const auto& sheets = f.app.projection().projected_sheets();
  ASSERT_FALSE(sheets[0].derived);
  ASSERT_TRUE(sheets[1].derived);
  EXPECT_EQ(*sheets[0].cells, (std::vector<ProjectedCell>{{"1", "1", 0, 0}}));
  // A projection read again would hold its cells in storage of its own.
  const ProjectedCell* first_sheet_cells = sheets[0].cells->data();
  f.type({{0, 0, "4"}});
  EXPECT_EQ(f.app.projection().projected_sheets()[0].cells->data(), first_sheet_cells);
  EXPECT_EQ(projected_cells(f.app.projection().projected_sheets()[1]),
            (std::vector<ProjectedCell>{{"4", "4", 0, 0}}));
}

TEST(Refresh, ChangeMadeBehindTheEditIsNotMissed) {
  AppFixture f({"One", "Two"});
  // A merge that lands after the projection was read must not be hidden by the cell edit.
  zarn::crdt::Document other = f.doc.fork();
  dispatch_quillo_action(f.app.dispatch_state(), other,
                         QuilloAction::RenameSheet{1, *doc_sheet_identity(other, 1), "Renamed"});
  ASSERT_TRUE(f.doc.merge(other).has_value());
  f.type({{0, 0, "1"}});
  EXPECT_EQ(f.app.projection().sheet_names(), (std::vector<std::string>{"One", "Renamed"}));
}

struct WriteCase {
  const char* name;
  std::optional<NumberFormat> existing;
  std::string text;
  std::string raw;
  NumberFormat stored;
};

TEST(CellWrites, OneSetCellsActionWithParsedInputs) {
  const std::vector<WriteCase> cases = {
      {"percent input brings its format", std::nullopt, "12%", "0.12",
       NumberFormat::of(FormatKind::Percent)},
      {"plain number keeps a currency", currency(Currency::USD), "12", "12",
       currency(Currency::USD)},
      {"empty text clears the input, keeps the format", currency(Currency::EUR), "", "",
       currency(Currency::EUR)},
      {"formula as typed", std::nullopt, "=SUM(A1:A2)", "=SUM(A1:A2)", NumberFormat{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f;
    const auto id = *doc_sheet_identity(f.doc, 0);
    f.dispatch(new_set_cells_action(0, id, {{3, 3, "1", c.existing}}));
    f.app.refresh_after_change(f.doc);
    DispatchCounter counter;
    f.type({{3, 3, c.text}, {0, 0, "x"}});
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(f.stored_raw(0, 3, 3), c.raw);
    EXPECT_EQ(f.stored_raw(0, 0, 0), "x");
    const auto contents = doc_read_sheet(f.doc, 0, Currency::USD);
    const auto fmt = contents.formats.find({3, 3});
    EXPECT_EQ(fmt == contents.formats.end() ? NumberFormat{} : fmt->second, c.stored);
    EXPECT_EQ(f.app.grid().cells().cell_raw_input(3, 3), c.raw);
  }
}

TEST(CellWrites, EmptyListDispatchesAndRefreshesNothing) {
  AppFixture f;
  f.widget().clear_redraw_flags();
  QuilloAppTestSeam::projection(f.app).forget_derived_sheet();
  DispatchCounter counter;
  f.type({});
  EXPECT_EQ(counter.count, 0);
  EXPECT_FALSE(f.app.projection().derived_sheet().has_value());
}

TEST(CellWrites, TypedCurrencyFollowsTheWorkbookSetting) {
  AppFixture f;
  f.dispatch(QuilloAction::SetDocSettings{Currency::CAD, std::nullopt, std::nullopt});
  f.app.refresh_after_change(f.doc);
  f.type({{0, 0, "$5"}});
  EXPECT_EQ(active_cell_format(f.app.grid(), f.app.projection()), currency(Currency::CAD));
}

TEST(SheetCommands, SwitchingCommitsTheOpenEditToTheSheetLeft) {
  AppFixture f({"One", "Two"});
  f.grid().select_cell(1, 1);
  begin_edit(f.grid(), std::string("42"));
  f.app.run(f.doc, switch_to_sheet, 1);
  EXPECT_EQ(f.stored_raw(0, 1, 1), "42");
  EXPECT_EQ(f.stored_raw(1, 1, 1), "");
  EXPECT_EQ(f.app.projection().active_sheet(), 1u);
  EXPECT_EQ(f.app.status_line().message(), "Sheet: Two");
  EXPECT_EQ(f.app.grid().selection().active(), (CellCoord{0, 0}));
  EXPECT_EQ(f.app.grid().editor(), nullptr);

  f.app.run(f.doc, switch_to_sheet, 7);
  EXPECT_EQ(f.app.projection().active_sheet(), 1u);
  EXPECT_EQ(f.app.status_line().message(), "");
}

TEST(CellWrites, RefusedEditSaysSoAndStaysOpenWithItsText) {
  AppFixture f({"One", "Two"});
  const std::string typed(40000, 'x');
  f.grid().select_cell(1, 1);
  begin_edit(f.grid(), typed);
  std::vector<GridEdit> edits;
  ASSERT_TRUE(grid_key_press(
      f.grid(), zarn::ui::event::Event::key(zarn::ui::event::NamedKey::Enter), {}, edits));
  EXPECT_FALSE(f.app.write_cell_inputs(f.doc, std::move(edits)));
  EXPECT_EQ(f.app.status_line().message(), "Edit refused: cell input is too large");
  EXPECT_EQ(f.stored_raw(0, 1, 1), "");
  ASSERT_NE(f.app.grid().editor(), nullptr);
  EXPECT_EQ(f.app.grid().editor()->cell(), (CellCoord{1, 1}));
  EXPECT_EQ(f.app.grid().editor()->text(), typed);
  EXPECT_EQ(f.app.grid().selection().active(), (CellCoord{1, 1}));

  // Leaving the sheet cannot commit it either: the sheet and the editor stay.
  f.app.run(f.doc, switch_to_sheet, 1);
  EXPECT_EQ(f.app.projection().active_sheet(), 0u);
  EXPECT_EQ(f.app.status_line().message(), "Edit refused: cell input is too large");
  ASSERT_NE(f.app.grid().editor(), nullptr);
  EXPECT_EQ(f.app.grid().editor()->text(), typed);
}

TEST(SheetCommands, AddedSheetIsNamedByCountAndBecomesActive) {
  AppFixture f({"Sheet1", "Sheet3"});
  f.app.run(f.doc, add_sheet);
  EXPECT_EQ(f.app.projection().sheet_names(),
            (std::vector<std::string>{"Sheet1", "Sheet3", "Sheet3"}));
  EXPECT_EQ(f.app.projection().active_sheet(), 2u);
  EXPECT_EQ(f.app.status_line().message(), "Added sheet");
}

TEST(SheetCommands, ActiveCellFormatBeforeAnyRefreshIsGeneral) {
  QuilloApp app;
  EXPECT_EQ(active_cell_format(app.grid(), app.projection()), NumberFormat{});
}

}  // namespace
}  // namespace quillo::testing
