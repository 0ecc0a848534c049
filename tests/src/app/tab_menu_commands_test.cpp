// The tab menu's items and the rename editor against a real document, refusals included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sheet_commands.h"
#include "app/tab_menu_commands.h"
#include "app_fixture.h"
#include "app_test_seam.h"
#include "doc/doc_containers.h"
#include "grid/grid_editor.h"

namespace quillo::testing {
namespace {

namespace event = zarn::ui::event;
using Names = std::vector<std::string>;

// Three sheets named One, Two and Three, with window bounds set before the tests read the chrome's
// tab hit areas and rename rectangle.
struct TabFixture : AppFixture {
  TabFixture() : AppFixture({"One", "Two", "Three"}) { app.set_bounds({0, 0, 1280, 800}); }
  // value is read only by SetColour, as the colour index.
  void apply(std::uint32_t sheet, TabMenuCode code, std::uint32_t value = 0) {
    app.run(doc, apply_tab_menu_item, sheet, code, value);
  }
  void activate(std::size_t sheet) { app.run(doc, switch_to_sheet, sheet); }
  // Types into the open rename editor and presses Enter.
  void rename_to(std::string_view text) {
    // Requires the rename editor to be open; the optional is dereferenced unchecked.
    auto& label = QuilloAppTestSeam::popups(app).tab_rename()->label;
    label.handle_event(event::Event::character(std::string(text)), {});
    label.handle_event(event::Event::key(event::NamedKey::Enter), {});
    // After Enter, settle_tab_rename applies or refuses the typed name and closes the editor on
    // success.
    app.run(doc, settle_tab_rename);
  }
};

TEST(TabMenu, OpeningClosesTheOtherPopupsAndLaysItOut) {
  TabFixture f;
  QuilloAppTestSeam::popups(f.app).open_menu(ToolbarMenu::File);
  f.apply(1, TabMenuCode::Rename);
  f.app.run(f.doc, open_tab_menu, 1);
  EXPECT_EQ(f.app.popups().tab_menu(), 1u);
  EXPECT_EQ(f.app.popups().open_menu(), ToolbarMenu::None);
  EXPECT_FALSE(f.app.popups().tab_rename());
  // Six menu items and seven colour swatches are laid out for the open tab menu.
  EXPECT_EQ(f.app.chrome().hits().tab_menu_items.size(), 6u);
  EXPECT_EQ(f.app.chrome().hits().tab_swatches.size(), 7u);
}

TEST(TabMenu, InsertPlacesANumberedSheetAfterItsTab) {
  TabFixture f;
  f.activate(2);
  // The new sheet goes right after tab 0 and becomes active even though sheet 2 was active. Its
  // name is numbered from the count, so Sheet4 with three sheets and Sheet5 with four.
  f.apply(0, TabMenuCode::InsertSheet);
  EXPECT_EQ(doc_sheet_names(f.doc), (Names{"One", "Sheet4", "Two", "Three"}));
  EXPECT_EQ(f.app.projection().active_sheet(), 1u);
  EXPECT_EQ(f.app.status_line().message(), "Inserted sheet");
  f.apply(3, TabMenuCode::InsertSheet);
  EXPECT_EQ(doc_sheet_names(f.doc), (Names{"One", "Sheet4", "Two", "Three", "Sheet5"}));
  EXPECT_EQ(f.app.projection().active_sheet(), 4u);
}

TEST(TabMenu, DeleteKeepsASensibleActiveSheet) {
  struct Case {
    std::size_t active;
    std::uint32_t deleted;
    Names names;
    std::size_t active_after;
  };
  // Deleting the active last sheet moves to the new last one (2 → 1). Deleting an earlier sheet
  // keeps the same sheet active at its shifted index (Three: 2 → 1). Deleting the active middle
  // sheet leaves its successor at the same index (1 stays 1).
  const Case cases[] = {
      {2, 2, {"One", "Two"}, 1},
      {2, 0, {"Two", "Three"}, 1},
      {0, 1, {"One", "Three"}, 0},
      {1, 1, {"One", "Three"}, 1},
  };
  for (const Case& c : cases) {
    TabFixture f;
    f.activate(c.active);
    f.apply(c.deleted, TabMenuCode::Delete);
    EXPECT_EQ(doc_sheet_names(f.doc), c.names);
    EXPECT_EQ(f.app.projection().active_sheet(), c.active_after);
    EXPECT_EQ(f.app.status_line().message(), "Deleted sheet");
  }
  AppFixture single;
  const auto heads = single.doc.heads();
  // A one-sheet workbook refuses the delete, with a message and no change to the document heads.
  single.app.run(single.doc, apply_tab_menu_item, 0, TabMenuCode::Delete, 0);
  EXPECT_EQ(single.app.status_line().message(), "A workbook keeps at least one sheet");
  EXPECT_EQ(single.doc.heads(), heads);
}

TEST(TabMenu, DuplicateAndMoves) {
  TabFixture f;
  f.apply(0, TabMenuCode::Duplicate);
  EXPECT_EQ(doc_sheet_names(f.doc), (Names{"One", "One copy", "Two", "Three"}));
  EXPECT_EQ(f.app.projection().active_sheet(), 1u);
  EXPECT_EQ(f.app.status_line().message(), "Duplicated sheet");

  f.grid().select_cell(3, 4);
  // Moving Two left from index 3 to 2 keeps it active at its new index and leaves the cell
  // selection alone.
  f.apply(3, TabMenuCode::MoveLeft);
  EXPECT_EQ(doc_sheet_names(f.doc), (Names{"One", "One copy", "Three", "Two"}));
  EXPECT_EQ(f.app.projection().active_sheet(), 2u);
  EXPECT_EQ(f.app.status_line().message(), "Moved sheet left");
  EXPECT_EQ(f.app.grid().selection().active().col, 3u);  // the selection stays
  f.apply(0, TabMenuCode::MoveRight);
  EXPECT_EQ(doc_sheet_names(f.doc), (Names{"One copy", "One", "Three", "Two"}));
  EXPECT_EQ(f.app.projection().active_sheet(), 1u);
  EXPECT_EQ(f.app.status_line().message(), "Moved sheet right");

  // Targets outside the workbook do nothing.
  QuilloAppTestSeam::status_line(f.app).show("before");
  const auto heads = f.doc.heads();
  // Moving the first sheet left, the last sheet right, or duplicating a sheet index past the end
  // is ignored: neither the document nor the message changes.
  f.apply(0, TabMenuCode::MoveLeft);
  f.apply(3, TabMenuCode::MoveRight);
  f.apply(9, TabMenuCode::Duplicate);
  EXPECT_EQ(f.doc.heads(), heads);
  EXPECT_EQ(f.app.status_line().message(), "before");
}

TEST(TabMenu, SheetChangesCommitAnOpenEditFirst) {
  for (const TabMenuCode code : {TabMenuCode::Duplicate, TabMenuCode::InsertSheet,
                                 TabMenuCode::Delete, TabMenuCode::MoveRight}) {
    TabFixture f;
    // The edited sheet is tracked by identity because these codes can shift its index.
    const std::string edited = *doc_sheet_identity(f.doc, 0);
    begin_edit(f.grid(), "typed");
    f.apply(1, code);
    EXPECT_FALSE((f.app.grid().editor() != nullptr));
    EXPECT_EQ(doc_read_cell_input(f.doc, *doc_resolve_sheet_identity(f.doc, edited), 0, 0), "typed")
        << static_cast<int>(code);
  }
}

TEST(TabMenu, ColoursAreSetClearedAndRefused) {
  TabFixture f;
  f.apply(1, TabMenuCode::SetColour, 4);
  EXPECT_EQ(doc_read_sheet_color(f.doc, 1), 4u);
  EXPECT_EQ(f.app.projection().tab_colors()[1], 4u);
  EXPECT_EQ(f.app.status_line().message(), "Set tab colour");
  // ClearColour ignores its value argument.
  f.apply(1, TabMenuCode::ClearColour, 3);
  EXPECT_EQ(doc_read_sheet_color(f.doc, 1), std::nullopt);
  EXPECT_EQ(f.app.status_line().message(), "Cleared tab colour");
  // Colour 6 is refused with a message and leaves the colour cleared.
  f.apply(1, TabMenuCode::SetColour, 6);
  EXPECT_EQ(doc_read_sheet_color(f.doc, 1), std::nullopt);
  EXPECT_EQ(f.app.status_line().message(), "Tab colour refused: sheet color is invalid");
}

TEST(TabMenu, RefusedDuplicateKeepsTheEditorAndSheet) {
  TabFixture f;
  // An entry that is not a sheet map has no identity, which the action cannot resolve.
  (void)f.doc.insert(*doc_lookup_sheets_list(f.doc), 1, std::string("stray"));
  f.app.refresh_after_change(f.doc);
  begin_edit(f.grid(), "typed");
  const auto heads = f.doc.heads();
  f.apply(1, TabMenuCode::Duplicate);
  EXPECT_EQ(f.doc.heads(), heads);
  EXPECT_TRUE(f.app.status_line().message().starts_with("Duplicate refused: "))
      << f.app.status_line().message();
  // A refused duplicate keeps the open cell edit and its text instead of committing it first.
  ASSERT_TRUE((f.app.grid().editor() != nullptr));
  EXPECT_EQ(f.app.grid().editor()->text(), "typed");
  EXPECT_EQ(f.app.projection().active_sheet(), 0u);
}

TEST(TabMenu, RenameEditsInPlace) {
  TabFixture f;
  f.apply(1, TabMenuCode::Rename);
  auto& rename = f.app.popups().tab_rename();
  ASSERT_TRUE(rename);
  EXPECT_EQ(rename->label.text(), "Two");
  EXPECT_EQ(rename->label.id(), "sheet_tab_rename");
  EXPECT_TRUE(rename->label.is_editing());
  EXPECT_EQ(rename->sheet, 1u);
  // The editor sits where the chrome lays out the tab's rename rectangle, at least 150 wide.
  EXPECT_EQ(rename->rect, f.app.chrome().tab_rename_rect(1, f.app.metrics()));
  EXPECT_GE(rename->rect.width(), 150.0);

  // Surrounding spaces are trimmed, so the name stored is "Budget".
  f.rename_to("  Budget  ");
  EXPECT_FALSE(f.app.popups().tab_rename());
  EXPECT_EQ(doc_sheet_names(f.doc), (Names{"One", "Budget", "Three"}));
  EXPECT_EQ(f.app.status_line().message(), "Renamed sheet to Budget");

  // The same name, an empty one and a cancel change nothing.
  const auto heads = f.doc.heads();
  // Submitting the unchanged name or blank text closes the editor without touching the document,
  // and Escape does the same.
  for (const char* text : {"Budget", "   "}) {
    f.apply(1, TabMenuCode::Rename);
    f.rename_to(text);
    EXPECT_FALSE(f.app.popups().tab_rename());
  }
  f.apply(1, TabMenuCode::Rename);
  QuilloAppTestSeam::popups(f.app).tab_rename()->label.handle_event(
      event::Event::key(event::NamedKey::Escape), {});
  f.app.run(f.doc, settle_tab_rename);
  EXPECT_FALSE(f.app.popups().tab_rename());
  EXPECT_EQ(f.doc.heads(), heads);
}

TEST(TabMenu, RefusedRenameKeepsTheTypedName) {
  TabFixture f;
  const std::string long_name(101, 'n');
  f.apply(0, TabMenuCode::Rename);
  const auto heads = f.doc.heads();
  // A 101-character name is refused. The editor stays open and editing, with the typed text kept.
  f.rename_to(long_name);
  EXPECT_EQ(f.doc.heads(), heads);
  EXPECT_EQ(f.app.status_line().message(),
            "Rename refused: sheet name is empty, too long, or contains control characters");
  ASSERT_TRUE(f.app.popups().tab_rename());
  EXPECT_EQ(f.app.popups().tab_rename()->label.edit_text(), long_name);
  EXPECT_TRUE(f.app.popups().tab_rename()->label.is_editing());
}

TEST(TabMenu, NeighboursOfAPosition) {
  TabFixture f;
  const auto& sheets = f.app.projection().projected_sheets();
  const std::string a = sheets[0].identity, b = sheets[1].identity, c = sheets[2].identity;
  using Pair = std::pair<std::optional<std::string>, std::optional<std::string>>;
  // The pair is the sheet at the position and the sheet before it. A second argument skips that
  // sheet index first: skipping Two leaves One and Three, so position 1 gives (c, a).
  EXPECT_EQ(neighbour_sheet_ids(f.app.projection(), 0, std::nullopt), (Pair{a, std::nullopt}));
  EXPECT_EQ(neighbour_sheet_ids(f.app.projection(), 1, std::nullopt), (Pair{b, a}));
  EXPECT_EQ(neighbour_sheet_ids(f.app.projection(), 3, std::nullopt), (Pair{std::nullopt, c}));
  EXPECT_EQ(neighbour_sheet_ids(f.app.projection(), 1, 1), (Pair{c, a}));
  EXPECT_EQ(neighbour_sheet_ids(f.app.projection(), 2, 0), (Pair{std::nullopt, c}));
}

}  // namespace
}  // namespace quillo::testing
