#include "app/workbook_projection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"

namespace quillo {
namespace {

struct ProjectionFixture {
  ProjectionFixture() {
    for (auto name : {"Alpha", "Beta"}) {
      dispatch_quillo_action(dispatch, doc, new_add_sheet_action(name));
    }
  }

  QuilloAction write(std::size_t sheet, std::string sheet_id, std::uint32_t col, std::uint32_t row,
                     std::string raw) {
    return new_set_cells_action(sheet, std::move(sheet_id), {{col, row, std::move(raw), {}}});
  }

  std::string identity(std::size_t sheet) const {
    return doc_sheet_identity(doc, sheet).value_or(std::string());
  }

  zarn::crdt::Document doc;
  TypedDispatchState dispatch;
  WorkbookProjection projection;
};

TEST(WorkbookProjection, RefreshesOnlyWhenTheHeadsOrTheActiveSheetChanged) {
  ProjectionFixture f;
  const auto first = f.projection.refresh(f.doc);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->workbook_reprojected);
  EXPECT_EQ(f.projection.sheet_names(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(f.projection.workbook_heads(), f.doc.heads());
  EXPECT_FALSE(f.projection.refresh(f.doc));

  // Another active sheet is derived without reading the workbook again.
  f.projection.set_active_sheet(1);
  const auto switched = f.projection.refresh(f.doc);
  ASSERT_TRUE(switched);
  EXPECT_FALSE(switched->workbook_reprojected);
  EXPECT_EQ(f.projection.derived_sheet_index(), 1u);
  EXPECT_EQ(f.projection.active_sheet_title(), "Beta");
  EXPECT_FALSE(f.projection.refresh(f.doc));

  // A change from elsewhere (here, a sheet added by a peer) is taken in.
  dispatch_quillo_action(f.dispatch, f.doc, new_add_sheet_action("Gamma"));
  ASSERT_TRUE(f.projection.refresh(f.doc));
  EXPECT_EQ(f.projection.sheet_names().size(), 3u);
  EXPECT_EQ(f.projection.tab_of_identity(f.identity(2)), 2u);
}

TEST(WorkbookProjection, AnActiveSheetPastTheEndIsClampedByTheNextRefresh) {
  ProjectionFixture f;
  f.projection.refresh(f.doc);
  f.projection.set_active_sheet(7);
  EXPECT_FALSE(f.projection.active_sheet_title());
  EXPECT_EQ(f.projection.projected_sheet_id_at(7), "");
  f.projection.refresh(f.doc);
  EXPECT_EQ(f.projection.active_sheet(), 1u);
  EXPECT_EQ(f.projection.active_sheet_title(), "Beta");
}

TEST(WorkbookProjection, OwnCellWriteComesBackAsAPatchOfTheWrittenCells) {
  ProjectionFixture f;
  f.projection.refresh(f.doc);
  ASSERT_TRUE(f.projection.dispatch_cell_writes(f.dispatch, f.doc,
                                                f.write(0, f.identity(0), 1, 2, "=20+22")));
  const auto patched = f.projection.refresh(f.doc);
  ASSERT_TRUE(patched);
  ASSERT_TRUE(patched->patched_cells);
  ASSERT_EQ(*patched->patched_cells, (std::vector<CellCoord>{{1, 2}}));
  // The cells handed over before, changed in place.
  EXPECT_EQ(patched->cells.get(), f.projection.active_cells());
  const SheetCellStore& cells = *f.projection.active_cells();
  ASSERT_TRUE(cells.raw({1, 2}));
  EXPECT_EQ(*cells.raw({1, 2}), "=20+22");
  ASSERT_TRUE(cells.value({1, 2}));
  EXPECT_EQ(*cells.value({1, 2}), CellValue::number(42));
  EXPECT_EQ(f.projection.derived_sheet()->heads, f.doc.heads());

  // A refused write (naming a sheet the workbook does not hold) changes nothing.
  const auto heads = f.doc.heads();
  EXPECT_FALSE(
      f.projection.dispatch_cell_writes(f.dispatch, f.doc, f.write(0, "no-such-sheet", 0, 0, "1")));
  EXPECT_EQ(f.doc.heads(), heads);
  EXPECT_FALSE(f.projection.refresh(f.doc));
}

// The active sheet keeps no list to compare with, so its search changes are read from the
// edit: cells with input are listed, cells that lost their input are removed, and cells that
// never held one (a format written over an empty range) are no change at all.
TEST(WorkbookProjection, SearchChangesOfTheActiveSheetNameOnlyCellsWithInputOrThatLostIt) {
  ProjectionFixture f;
  const std::string id = f.identity(0);
  ASSERT_TRUE(f.projection.dispatch_cell_writes(
      f.dispatch, f.doc,
      new_set_cells_action(0, id, {{0, 0, "1", {}}, {1, 0, "=A1*2", {}}, {2, 0, "x", {}}})));
  f.projection.refresh(f.doc);

  const auto changes_of = [&](std::vector<CellInputEntry> cells) {
    EXPECT_TRUE(f.projection.dispatch_cell_writes(f.dispatch, f.doc,
                                                  new_set_cells_action(0, id, std::move(cells))));
    const auto refreshed = f.projection.refresh(f.doc);
    EXPECT_TRUE(refreshed && refreshed->search_changes);
    for (const ProjectedSheetChanges& sheet : *refreshed->search_changes) {
      if (sheet.identity == id) return sheet;
    }
    return ProjectedSheetChanges{};
  };

  std::vector<CellInputEntry> formats;
  for (std::uint32_t row = 5; row < 205; ++row) {
    formats.push_back({5, row, "", NumberFormat::of(FormatKind::Percent)});
  }
  const ProjectedSheetChanges formatted = changes_of(formats);
  EXPECT_TRUE(formatted.empty()) << formatted.removals.size();

  const ProjectedSheetChanges typed = changes_of({{0, 0, "4", {}}, {2, 0, "", {}}, {3, 3, "", {}}});
  EXPECT_FALSE(typed.reindex);
  EXPECT_EQ(typed.upserts, (std::vector<ProjectedCell>{{"4", "4", 0, 0}, {"=A1*2", "8", 1, 0}}));
  EXPECT_EQ(typed.removals, (std::vector<CellCoord>{{2, 0}}));
}

// Inputs in row order are projected as they stand and others are put in that order first: both
// give the same cells, by row then column, each with its shown text.
TEST(WorkbookProjection, ProjectedCellsLieByRowThenColumnWhateverOrderTheInputsCameIn) {
  const std::vector<std::pair<CellCoord, std::string>> in_order = {
      {{0, 0}, "1"}, {{2, 0}, "=A1/4"}, {{1, 1}, "text"}, {{0, 2}, "=A1+A3"}, {{3, 2}, "7"}};
  std::vector<std::pair<CellCoord, std::string>> scattered = {in_order[3], in_order[0], in_order[4],
                                                              in_order[2], in_order[1]};
  const auto project = [](const std::vector<std::pair<CellCoord, std::string>>& inputs) {
    SheetContents contents;
    contents.raw_inputs = SheetInputs(inputs.begin(), inputs.end());
    return *project_sheet("s", derive_sheet(std::move(contents))).cells;
  };
  const std::vector<ProjectedCell> expected = {{"1", "1", 0, 0},
                                               {"=A1/4", "0.25", 2, 0},
                                               {"text", "text", 1, 1},
                                               {"=A1+A3", "#CYCLE!", 0, 2},
                                               {"7", "7", 3, 2}};
  EXPECT_EQ(project(in_order), expected);
  EXPECT_EQ(project(scattered), expected);
}

}  // namespace
}  // namespace quillo
