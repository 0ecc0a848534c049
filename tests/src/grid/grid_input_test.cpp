/*
 * Drives the grid's keyboard and pointer entry points on an 800 x 600 grid and checks the
 * resulting editor text, selection, drag state and committed edits. The GridInput fixture routes
 * each key and press through grid_key_press or pointer_down with one shared edits vector, so a
 * test sees exactly the commits its input produced, in order. Many tests cover formula point mode,
 * where presses during an edit write cell references into the editor instead of moving the
 * selection. Others cover fill targets, editor and navigation keys, header selection, resizing,
 * scrollbar jumps and character-counted editor operations.
 */
#include <gtest/gtest.h>

#include "grid/grid_editor.h"
#include "grid/grid_keys.h"
#include "grid/grid_point_mode.h"
#include "grid/grid_pointer.h"

namespace quillo {
namespace {

using zarn::ui::event::Event;
using zarn::ui::event::Modifiers;
using zarn::ui::event::NamedKey;

constexpr Modifiers kNone{};
constexpr Modifiers kShift{Modifiers::kShift};

// An 800 x 600 grid: cell (c, r) spans x 56 + 108c .. and y 28 + 26r ..
struct GridInput : ::testing::Test {
  GridView grid = init_grid();
  // Collects every GridEdit committed by the helpers below; gtest builds a fresh fixture per test,
  // so it starts empty.
  std::vector<GridEdit> edits;

  GridInput() { grid.geometry().set_viewport({0.0, 0.0, 800.0, 600.0}); }

  // Centre of the cell: half of 108 and 26 added to its top-left, so presses never land on a
  // border.
  static double cx(std::uint32_t col) { return 56.0 + 108.0 * col + 54.0; }
  static double cy(std::uint32_t row) { return 28.0 + 26.0 * row + 13.0; }

  bool key(NamedKey k, Modifiers m = kNone) {
    return grid_key_press(grid, Event::key(k), m, edits);
  }
  bool type(const std::string& text) {
    // Each byte is sent as its own character event; the result is false if any one was not
    // handled.
    bool all = true;
    for (char c : text)
      all &= grid_key_press(grid, Event::character(std::string(1, c)), kNone, edits);
    return all;
  }
  bool click(std::uint32_t col, std::uint32_t row, bool shift = false, bool ctrl = false) {
    return pointer_down(grid, shift, ctrl, edits, cx(col), cy(row));
  }
  // The '<closed>' sentinel lets assertions compare one string whether or not an editor is open.
  std::string text() const { return grid.editor() ? grid.editor()->text() : "<closed>"; }
  CellCoord active() const { return grid.selection().active(); }
  CellCoord anchor() const { return grid.selection().anchor(); }
};

TEST_F(GridInput, PointModeInsertsReplacesAndExtendsReferences) {
  EXPECT_TRUE(type("="));
  // After '=' the press enters point mode: B2 is written into the editor and nothing is committed.
  EXPECT_TRUE(click(1, 1));
  EXPECT_EQ(text(), "=B2");
  pointer_up(grid);
  // With the caret right after a reference, a new click replaces it rather than appending.
  EXPECT_TRUE(click(2, 2));
  EXPECT_EQ(text(), "=C3");
  pointer_up(grid);
  EXPECT_TRUE(type("+"));
  // '+' is an operator, so this click appends D4.
  EXPECT_TRUE(click(3, 3));
  EXPECT_EQ(text(), "=C3+D4");
  EXPECT_TRUE(pointer_move(grid, cx(1), cy(1)));
  // Dragging from D4 back to B2 writes the range with its top-left corner first.
  EXPECT_EQ(text(), "=C3+B2:D4");
  EXPECT_TRUE(pointer_move(grid, cx(3), cy(3)));
  // Back on the first cell the range collapses to one reference.
  EXPECT_EQ(text(), "=C3+D4");
  pointer_up(grid);
  // Point mode neither commits nor moves the selection; A1 stays active.
  EXPECT_TRUE(edits.empty());
  EXPECT_EQ(active(), (CellCoord{0, 0}));
  // Enter commits to the edited cell and moves down one row.
  EXPECT_TRUE(key(NamedKey::Enter));
  EXPECT_EQ(edits, (std::vector<GridEdit>{{0, 0, "=C3+D4"}}));
  EXPECT_EQ(active(), (CellCoord{0, 1}));
}

TEST_F(GridInput, PointReferenceKnowsTheSpanItWrote) {
  type("=SUM(");
  click(1, 1);
  pointer_move(grid, cx(3), cy(3));
  EXPECT_EQ(text(), "=SUM(B2:D4");
  const auto* point = dragged_point_reference(grid);
  ASSERT_NE(point, nullptr);
  // start and end are character offsets: '=SUM(' is 5 long and 'B2:D4' adds 5.
  EXPECT_EQ(point->start, 5u);
  EXPECT_EQ(point->end, 10u);
  EXPECT_EQ(point->first, (CellCoord{1, 1}));
  pointer_up(grid);
  // Release ends the drag, yet the next click still finds the reference to replace.
  EXPECT_EQ(dragged_point_reference(grid), nullptr);
  // The next click replaces the reference: a new one, from a new first cell.
  click(2, 2);
  EXPECT_EQ(text(), "=SUM(C3");
  point = dragged_point_reference(grid);
  ASSERT_NE(point, nullptr);
  // 'C3' spans 5..7, and first is the newly pressed cell.
  EXPECT_EQ(point->end, 7u);
  EXPECT_EQ(point->first, (CellCoord{2, 2}));
}

TEST_F(GridInput, PointModeKeepsTheTextAroundItsReference) {
  // F6 becomes the edited cell; the typed text opens the editor there.
  click(5, 5);
  pointer_up(grid);
  type("=SUM()");
  // Left puts the caret before ')', so references go between the brackets.
  key(NamedKey::Left);
  click(0, 0);
  pointer_up(grid);
  EXPECT_EQ(text(), "=SUM(A1)");
  click(1, 0);
  EXPECT_TRUE(pointer_move(grid, cx(1), cy(2)));
  // The click on B1 replaced A1 and the drag down to B3 grew it in place.
  EXPECT_EQ(text(), "=SUM(B1:B3)");
  pointer_up(grid);
  // Back to a single cell, then a later click: the span shrinks and grows in place.
  click(2, 9);
  EXPECT_EQ(text(), "=SUM(C10)");
  const auto* point = dragged_point_reference(grid);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->start, 5u);
  // The span shrinks from 'B1:B3' (5..10) to 'C10' (5..8) while ')' stays after it.
  EXPECT_EQ(point->end, 8u);
  pointer_up(grid);
  EXPECT_TRUE(key(NamedKey::Enter));
  // The commit goes to F6, the cell that opened the editor.
  EXPECT_EQ(edits, (std::vector<GridEdit>{{5, 5, "=SUM(C10)"}}));
}

TEST_F(GridInput, PointModeEndsWithTheEditorOrAnyOtherEdit) {
  // Typing during a point drag: later moves leave the text alone.
  type("=");
  click(1, 1);
  type("+");
  // Typing drops the dragged reference, so the following move edits nothing.
  EXPECT_EQ(dragged_point_reference(grid), nullptr);
  pointer_move(grid, cx(3), cy(3));
  EXPECT_EQ(text(), "=B2+");
  pointer_up(grid);

  // The editor closed under a point drag (a new selection) ends the drag with it.
  cancel_editor(grid);
  type("=");
  click(1, 1);
  ASSERT_NE(dragged_point_reference(grid), nullptr);
  // Selecting elsewhere closes the editor and ends the drag; the next move is not handled and the
  // selection stays.
  grid.select_cell(5, 5);
  EXPECT_FALSE(pointer_move(grid, cx(3), cy(3)));
  EXPECT_EQ(active(), (CellCoord{5, 5}));
  pointer_up(grid);
  // A new edit starts without a reference to replace.
  begin_edit(grid, "=1");
  EXPECT_FALSE(point_mode_active(grid));
}

TEST_F(GridInput, PointModeNeedsAnOperatorBeforeTheCaret) {
  grid.select_cell(2, 4);
  type("=SUM(");
  click(0, 0);
  EXPECT_EQ(text(), "=SUM(A1");
  // A typed digit ends point mode: the click commits and selects.
  type("1");
  pointer_up(grid);
  EXPECT_FALSE(point_mode_active(grid));
  EXPECT_TRUE(click(1, 1));
  EXPECT_EQ(text(), "<closed>");
  EXPECT_EQ(edits, (std::vector<GridEdit>{{2, 4, "=SUM(A11"}}));
  EXPECT_EQ(active(), (CellCoord{1, 1}));
}

TEST_F(GridInput, ClickOnTheEditedCellCommitsAndSelectsIt) {
  grid.select_cell(1, 1);
  type("=");
  // A press on the cell being edited commits even in point mode, here the bare '='.
  EXPECT_TRUE(click(1, 1));
  EXPECT_EQ(text(), "<closed>");
  EXPECT_EQ(edits, (std::vector<GridEdit>{{1, 1, "="}}));
  EXPECT_EQ(active(), (CellCoord{1, 1}));
}

TEST(FillTarget, OnlyDownOrRightWithTiesGoingDown) {
  const CellBounds a1_a3{0, 0, 0, 2};
  struct Case {
    std::uint32_t end_col, end_row;
    std::optional<CellBounds> target;
  };
  // Source A1:A3. The fill goes down or right, whichever the end passes by more; down keeps the
  // source's columns, right its rows. C7 is 4 below and 2 right: down. D5 is 3 right and 2 below:
  // right. B4 is 1 and 1, a tie, so down.
  for (const Case& c : {
           Case{0, 6, CellBounds{0, 3, 0, 6}},  // A7: A4:A7
           Case{2, 2, CellBounds{1, 0, 2, 2}},  // C3: B1:C3
           Case{2, 6, CellBounds{0, 3, 0, 6}},  // C7: down, the source's columns only
           Case{3, 4, CellBounds{1, 0, 3, 2}},  // D5: right
           Case{1, 3, CellBounds{0, 3, 0, 3}},  // B4: a tie goes down
           Case{0, 1, std::nullopt},            // inside
           Case{0, 0, std::nullopt},            // above
       }) {
    const auto request = fill_target(a1_a3, c.end_col, c.end_row);
    ASSERT_EQ(request.has_value(), c.target.has_value()) << c.end_col << "," << c.end_row;
    if (request) {
      EXPECT_EQ(request->source, a1_a3);
      EXPECT_EQ(request->target, *c.target);
    }
  }
  // At the grid's last row the target stays inside the grid.
  const auto last = fill_target({0, 1048570, 0, 1048574}, 0, 1048575);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->target, (CellBounds{0, 1048575, 0, 1048575}));
}

TEST_F(GridInput, DraggingTheFillHandleLeavesARequest) {
  grid.select_cell_range(0, 0, 0, 2);
  // The handle is centred on A3's bottom-right corner (164, 106).
  EXPECT_TRUE(pointer_down(grid, false, false, edits, 166.5, 108.5));
  EXPECT_TRUE(grid.drags().fill.has_value());
  // Dragging to A7 fills A4:A7 and extends the selection to end there, the anchor staying on A1.
  EXPECT_TRUE(pointer_move(grid, cx(0), cy(6)));
  pointer_up(grid);
  EXPECT_FALSE(grid.drags().fill.has_value());
  ASSERT_TRUE(grid.fill_request().has_value());
  EXPECT_EQ(grid.fill_request()->target, (CellBounds{0, 3, 0, 6}));
  EXPECT_EQ(anchor(), (CellCoord{0, 0}));
  EXPECT_EQ(active(), (CellCoord{0, 6}));
  // With Shift the handle is not grabbed: the press extends the selection instead.
  EXPECT_TRUE(grid.take_fill_request().has_value());
  EXPECT_FALSE(grid.fill_request().has_value());
  grid.select_cell_range(0, 0, 0, 2);
  EXPECT_TRUE(pointer_down(grid, true, false, edits, 164.0, 105.0));
  EXPECT_FALSE(grid.drags().fill.has_value());
  pointer_up(grid);
  EXPECT_FALSE(grid.fill_request().has_value());

  grid.select_cell_range(0, 0, 0, 2);
  // Same target rule without a drag: an end at B2 is within the source rows, one column right, so
  // the fill goes right to B1:B3.
  fill_selection_to(grid, 1, 1);
  ASSERT_TRUE(grid.fill_request().has_value());
  EXPECT_EQ(grid.fill_request()->target, (CellBounds{1, 0, 1, 2}));
}

TEST_F(GridInput, EditorKeys) {
  grid.set_sheet_data({{{0, 0}, "stored"}}, {}, {});
  // F2 opens the editor on the stored raw input.
  EXPECT_TRUE(key(NamedKey::F2));
  EXPECT_EQ(text(), "stored");
  // Up and PageDown are not taken while editing, so they return false.
  EXPECT_FALSE(key(NamedKey::Up));
  EXPECT_FALSE(key(NamedKey::PageDown));
  // Backspace drops the last 'd'; Home and Shift+Right select 's'; Delete removes it and Space
  // inserts at the caret, giving ' tore'.
  EXPECT_TRUE(key(NamedKey::Backspace));
  EXPECT_TRUE(key(NamedKey::Home));
  EXPECT_TRUE(key(NamedKey::Right, kShift));
  EXPECT_EQ(editor_selected_text(grid), "s");
  EXPECT_TRUE(key(NamedKey::Delete));
  EXPECT_TRUE(key(NamedKey::Space));
  EXPECT_EQ(text(), " tore");
  // Escape discards the editor without an edit, so the stored text is unchanged.
  EXPECT_TRUE(key(NamedKey::Escape));
  EXPECT_EQ(text(), "<closed>");
  EXPECT_TRUE(edits.empty());
  EXPECT_EQ(grid.cells().cell_raw_input(0, 0), "stored");

  // Typing replaces the content; Tab commits and moves right.
  EXPECT_TRUE(type("7"));
  EXPECT_EQ(text(), "7");
  EXPECT_TRUE(key(NamedKey::Tab));
  EXPECT_EQ(edits, (std::vector<GridEdit>{{0, 0, "7"}}));
  EXPECT_EQ(active(), (CellCoord{1, 0}));
  // Control-held character keys do not open the editor.
  EXPECT_FALSE(grid_key_press(grid, Event::character("c"), Modifiers{Modifiers::kControl}, edits));
  // Keys of an input method composition are left alone.
  EXPECT_FALSE(grid_key_press(grid, Event::character("x", 1), kNone, edits));
  // A pointer event is no key, so grid_key_press returns false.
  EXPECT_FALSE(grid_key_press(grid, Event::pointer_move(1, 1), kNone, edits));
}

// A character with Control, Super or Alt held is never typed: not into an open editor, and it
// opens none.
TEST_F(GridInput, CommandModifiedCharactersAreNeverTyped) {
  // Alt with Shift is included, so adding Shift does not turn a command key back into typing.
  const Modifiers held[] = {Modifiers{Modifiers::kControl}, Modifiers{Modifiers::kSuper},
                            Modifiers{Modifiers::kAlt},
                            Modifiers{Modifiers::kAlt | Modifiers::kShift}};
  for (const Modifiers mods : held) {
    SCOPED_TRACE(mods.bits);
    EXPECT_FALSE(grid_key_press(grid, Event::character("g"), mods, edits));
    EXPECT_EQ(text(), "<closed>");
    // Each round opens the editor with '1' to check the open case, and Escape then closes it so
    // the next round starts idle.
    EXPECT_TRUE(type("1"));
    EXPECT_FALSE(grid_key_press(grid, Event::character("g"), mods, edits));
    EXPECT_EQ(text(), "1");
    EXPECT_TRUE(key(NamedKey::Escape));
  }
  EXPECT_TRUE(edits.empty());
}

TEST_F(GridInput, IdleNavigationKeys) {
  grid.select_cell(3, 20);
  struct Case {
    NamedKey key;
    Modifiers mods;
    CellCoord active, anchor;
  };
  for (const Case& c : {
           // Each case starts from D21. Shift+Enter and Shift+Tab move backwards and collapse the
           // selection; Shift with Down, PageDown or Home moves only the active cell and keeps the
           // anchor. A page here is 12 rows: 20 to 8 and 20 to 32.
           Case{NamedKey::Enter, kShift, {3, 19}, {3, 19}},
           Case{NamedKey::Tab, kShift, {2, 20}, {2, 20}},
           Case{NamedKey::Down, kShift, {3, 21}, {3, 20}},
           Case{NamedKey::PageUp, kNone, {3, 8}, {3, 8}},
           Case{NamedKey::PageDown, kShift, {3, 32}, {3, 20}},
           Case{NamedKey::Home, kShift, {0, 20}, {3, 20}},
           Case{NamedKey::Home, kNone, {0, 20}, {0, 20}},
       }) {
    grid.select_cell(3, 20);
    EXPECT_TRUE(key(c.key, c.mods));
    EXPECT_EQ(active(), c.active) << static_cast<int>(c.key);
    EXPECT_EQ(anchor(), c.anchor) << static_cast<int>(c.key);
  }
  // End and Space are not handled with no editor open.
  EXPECT_FALSE(key(NamedKey::End));
  EXPECT_FALSE(key(NamedKey::Space));
}

TEST_F(GridInput, ClearingTheSelectionWritesEmptyTexts) {
  grid.select_cell_range(0, 0, 2, 0);
  EXPECT_TRUE(key(NamedKey::Backspace));
  // Each cell of A1:C1 gets an empty text, and no editor is opened.
  EXPECT_EQ(edits, (std::vector<GridEdit>{{0, 0, ""}, {1, 0, ""}, {2, 0, ""}}));
  EXPECT_EQ(grid.editor(), nullptr);
  // A whole-grid selection is too large to list: only cells holding input are cleared.
  edits.clear();
  grid.set_sheet_data({{{5, 900000}, "a"}, {{16000, 2}, "b"}}, {}, {});
  grid.select_cell_range(0, 0, 16383, 1048575);
  EXPECT_TRUE(key(NamedKey::Delete));
  // Only the two cells holding raw input get edits, ordered by row: row 2 before row 900000.
  EXPECT_EQ(edits, (std::vector<GridEdit>{{16000, 2, ""}, {5, 900000, ""}}));
}

TEST_F(GridInput, HeaderPressesSelectWholeColumnsAndRows) {
  // A column-header press selects the whole column over the used extent: anchor on the last row
  // 199, active at the top.
  EXPECT_TRUE(pointer_down(grid, false, false, edits, cx(2), 10.0));
  EXPECT_EQ(anchor(), (CellCoord{2, 199}));
  EXPECT_EQ(active(), (CellCoord{2, 0}));
  pointer_up(grid);
  // Shift extends from the kept anchor to column E.
  EXPECT_TRUE(pointer_down(grid, true, false, edits, cx(4), 10.0));
  EXPECT_EQ(anchor(), (CellCoord{2, 199}));
  EXPECT_EQ(active(), (CellCoord{4, 0}));
  pointer_up(grid);
  // Ctrl on the row header keeps C:E as an extra range and starts a new one over row 6, anchored
  // at the last used column 47.
  EXPECT_TRUE(pointer_down(grid, false, true, edits, 20.0, cy(5)));
  EXPECT_EQ(grid.selection().extra_ranges(), (std::vector<grid::CellRange>{{2, 199, 4, 0}}));
  EXPECT_EQ(anchor(), (CellCoord{47, 5}));
  EXPECT_EQ(active(), (CellCoord{0, 5}));
  // Dragging extends the current range.
  EXPECT_TRUE(pointer_move(grid, cx(1), cy(7)));
  EXPECT_EQ(active(), (CellCoord{1, 7}));
  pointer_up(grid);
  // After release, moves are not handled.
  EXPECT_FALSE(pointer_move(grid, cx(2), cy(2)));
  // The corner above the row header hits nothing.
  EXPECT_FALSE(pointer_down(grid, false, false, edits, 10.0, 10.0));
  // x 900 lies outside the 800-wide viewport.
  EXPECT_FALSE(pointer_down(grid, false, false, edits, 900.0, 10.0));
}

TEST_F(GridInput, ResizingKeepsAMinimumSize) {
  GridGeometry& geometry = grid.geometry();
  geometry.set_zoom(2.0);
  // Border between A and B in the column header: 56 + 216.
  EXPECT_TRUE(pointer_down(grid, false, false, edits, 56.0 + 216.0 + 7.0, 10.0));
  ASSERT_TRUE(grid.drags().resize.has_value());
  EXPECT_EQ(grid.drags().resize->axis, ResizeDrag::Axis::kColumn);
  EXPECT_EQ(grid.drags().resize->index, 0u);
  pointer_move(grid, 200.0, 10.0);
  // The pointer moved from 279 to 200, shrinking the on-screen width by 79 to 137; the stored user
  // width is unzoomed, 68.5.
  EXPECT_DOUBLE_EQ(geometry.user_column_width(0).value_or(0.0), (216.0 - 79.0) / 2.0);
  pointer_move(grid, -500.0, 10.0);
  // The stored width stops at 40, 80 on screen.
  EXPECT_DOUBLE_EQ(geometry.user_column_width(0).value_or(0.0), 40.0);
  EXPECT_DOUBLE_EQ(geometry.column_width(0), 80.0);
  pointer_up(grid);
  EXPECT_FALSE(grid.drags().resize.has_value());
  // Bottom border of row 3 in the row header: 28 + 78; more than 8 away: no resize.
  begin_edit(grid, "x");
  // Row 2's bottom border is at 106; a press exactly 8 above still grabs it.
  EXPECT_TRUE(pointer_down(grid, false, false, edits, 20.0, 28.0 + 78.0 - 8.0));
  ASSERT_TRUE(grid.drags().resize.has_value());
  EXPECT_EQ(grid.drags().resize->axis, ResizeDrag::Axis::kRow);
  EXPECT_EQ(grid.drags().resize->index, 2u);
  EXPECT_NE(grid.editor(), nullptr);  // resizing does not commit the editor
  pointer_move(grid, 20.0, -1000.0);
  // Dragged far up, row 2 stops at 36 on screen, 18 stored at zoom 2.
  EXPECT_DOUBLE_EQ(geometry.row_height(2), 36.0);
}

TEST_F(GridInput, ScrollbarPressesJumpOrDrag) {
  // Vertical track 784..800 x 28..584; the thumb starts at the top, 59.45 long.
  const GridGeometry& geometry = grid.geometry();
  const double max = geometry.max_scroll_y();
  const Rect thumb = geometry.scrollbar_geometry(true);
  // A press on the thumb starts a drag without jumping.
  EXPECT_TRUE(pointer_down(grid, false, false, edits, 790.0, 30.0));
  EXPECT_DOUBLE_EQ(geometry.scroll_y(), 0.0);
  ASSERT_TRUE(grid.drags().scrollbar.has_value());
  EXPECT_EQ(grid.drags().scrollbar->axis, ScrollbarDrag::Axis::kVertical);
  // Moving by half the free track (556 minus the thumb length) scrolls to half the maximum.
  pointer_move(grid, 790.0, 30.0 + (556.0 - thumb.height()) / 2.0);
  EXPECT_NEAR(geometry.scroll_y(), max / 2.0, 1e-9);
  pointer_up(grid);
  EXPECT_FALSE(grid.drags().scrollbar.has_value());
  EXPECT_TRUE(pointer_down(grid, false, false, edits, 790.0, 400.0));
  // Off the thumb the press jumps so the thumb's centre lands on the pointer: scroll = max x (400
  // - 28 - thumb / 2) / (556 - thumb).
  const double expected = max * ((400.0 - 28.0 - thumb.height() / 2.0) / (556.0 - thumb.height()));
  EXPECT_NEAR(geometry.scroll_y(), expected, 1e-9);
  const Rect moved = geometry.scrollbar_geometry(true);
  EXPECT_NEAR((moved.y0 + moved.y1) / 2.0, 400.0, 1e-9);
  pointer_up(grid);
  // Near the end the jump is clamped.
  EXPECT_TRUE(pointer_down(grid, false, false, edits, 790.0, 583.0));
  // At 583 the same formula exceeds the maximum, so the scroll is clamped.
  EXPECT_DOUBLE_EQ(geometry.scroll_y(), max);
}

TEST_F(GridInput, EditorOperationsCountCharacters) {
  // '=été' is 4 characters in 6 bytes; the cursor positions below count characters.
  begin_edit(grid, "=\xC3\xA9t\xC3\xA9");  // "=été"
  set_editor_cursor(grid, 1, false);
  set_editor_cursor(grid, 3, true);
  // A Shift move keeps the anchor at 1, so the selection spans characters 1..3.
  EXPECT_EQ(editor_selection_span(grid), (std::pair<std::size_t, std::size_t>{1, 3}));
  EXPECT_EQ(editor_cursor_char_index(grid), 3u);
  // Cut returns the bytes of 'ét' and removes them; a second cut finds an empty selection and
  // returns nullopt.
  EXPECT_EQ(editor_cut_selection(grid), "\xC3\xA9t");
  EXPECT_EQ(text(), "=\xC3\xA9");
  EXPECT_EQ(editor_cut_selection(grid), std::nullopt);
  // A cursor past the text is clamped to its 2 characters.
  set_editor_cursor(grid, 99, false);
  EXPECT_EQ(editor_cursor_char_index(grid), 2u);
  // The formula body is the text after the leading '='.
  EXPECT_EQ(active_formula_body(grid), "\xC3\xA9");
  editor_select_all(grid);
  // Tab, CR and LF each become one space, so '\r\n' gives two.
  editor_insert_sanitised(grid, "a\tb\r\nc");
  EXPECT_EQ(text(), "a b  c");
  EXPECT_EQ(active_cell_text(grid), "a b  c");
  // Without a leading '=' the text is no formula and has no body.
  EXPECT_FALSE(editor_holds_formula(grid));
  EXPECT_EQ(active_formula_body(grid), std::nullopt);
}

TEST_F(GridInput, DoubleClickEditsTheRawInput) {
  grid.set_sheet_data({{{2, 3}, "=A1"}}, {}, {});
  grid.add_selection_range(5, 5, 5, 5);
  // Double-clicking C4 edits its raw input, drops the extra ranges and puts the caret at the end,
  // character 3.
  EXPECT_TRUE(double_click_cell(grid, cx(2), cy(3)));
  EXPECT_TRUE(grid.selection().extra_ranges().empty());
  EXPECT_EQ(text(), "=A1");
  EXPECT_EQ(editor_cursor_char_index_if_editing(grid), 3u);
  // A header point is no cell, so nothing is edited.
  EXPECT_FALSE(double_click_cell(grid, 10.0, 10.0));
  // B1 is inserted at the caret with no operator before it, and the reference is left in place but
  // not dragging.
  insert_point_reference_and_stop(grid, 1, 0);
  EXPECT_EQ(text(), "=A1B1");
  ASSERT_TRUE(grid.editor()->point_reference().has_value());
  EXPECT_FALSE(grid.editor()->point_reference()->dragging);
  EXPECT_EQ(dragged_point_reference(grid), nullptr);
}

}  // namespace
}  // namespace quillo
