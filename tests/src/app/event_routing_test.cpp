// Event scripts through the real handle_event, with positions taken from what the last frame
// recorded.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "app_test_seam.h"
#include "grid/grid_editor.h"
#include "window_harness.h"

namespace quillo {
namespace {

using testing::kControl;
using testing::kNoMods;
using testing::kShift;
using testing::kSuper;
using testing::WindowHarness;
using zarn::ui::Point;
using zarn::ui::event::Button;
using zarn::ui::event::Event;
using zarn::ui::event::Modifiers;
using zarn::ui::event::NamedKey;

// Looks up the button for `menu` among the hits recorded by the last frame. If none is found, it
// logs a non-fatal failure and returns the first recorded button so the test can carry on.
const ToolbarButtonHit& toolbar_button(const WindowHarness& h, ToolbarMenu menu) {
  for (const auto& b : h.hits().toolbar_buttons) {
    if (b.menu == menu) return b;
  }
  ADD_FAILURE() << "no toolbar button for the menu";
  return h.hits().toolbar_buttons.front();
}

TEST(EventRouting, TypedFormulaCommitsAndPointModeInsertsReferences) {
  WindowHarness h;
  h.click(h.cell(0, 0));
  h.type("=1+2");
  // Enter is handled by the editor, and the typed text is stored as-is without being evaluated.
  EXPECT_TRUE(h.key(NamedKey::Enter));
  EXPECT_EQ(h.stored(0, 0), "=1+2");

  // Point mode: a click while composing inserts the clicked cell, a second click replaces it.
  h.click(h.cell(2, 0));
  // The text ends in an operator, so the editor is ready to take a reference from a click.
  h.type("=A1*");
  h.click(h.cell(1, 3));
  // The second click replaces the reference that the first click inserted (B4), so the text ends
  // in B5 and not B4B5.
  h.click(h.cell(1, 4));
  ASSERT_NE(h.app.grid.editor(), nullptr);
  EXPECT_EQ(h.app.grid.editor()->text(), "=A1*B5");
  h.key(NamedKey::Enter);
  EXPECT_EQ(h.stored(2, 0), "=A1*B5");
}

// The limit is strict: 349 ms on the same cell opens the editor but 350 ms does not. A quick
// second click on a different cell never opens one.
TEST(EventRouting, DoubleClickOpensTheEditorOnlyBelow350Milliseconds) {
  struct Case {
    int gap_ms;
    bool same_cell;
    bool opens;
  };
  for (const Case c : {Case{349, true, true}, Case{350, true, false}, Case{100, false, false}}) {
    WindowHarness h;
    // B2 is given text first, so the opened editor can be shown to start from the stored value.
    h.dispatch(new_set_cell_action(0, h.app.projection().projected_sheet_id_at(0), 1, 1, "hello",
                                   std::nullopt));
    h.app.refresh_after_change(h.doc());
    h.press(h.cell(1, 1));
    h.release(h.cell(1, 1));
    // The gap is measured on the harness clock, between the first release and the second press.
    h.clock.advance(std::chrono::milliseconds(c.gap_ms));
    const Point second = c.same_cell ? h.cell(1, 1) : h.cell(2, 2);
    h.press(second);
    h.release(second);
    EXPECT_EQ(h.app.grid.editor() != nullptr, c.opens) << c.gap_ms << " ms";
    if (c.opens) {
      EXPECT_EQ(h.app.grid.editor()->text(), "hello");
    }
  }
}

// While a formula is being composed, two quick clicks on B2 are point-mode clicks and not a double
// click. The editor stays on A1 and holds a single reference.
TEST(EventRouting, NoDoubleClickWhileComposingAFormula) {
  WindowHarness h;
  h.click(h.cell(0, 0));
  h.type("=");
  h.click(h.cell(1, 1));
  h.clock.advance(std::chrono::milliseconds(10));
  h.click(h.cell(1, 1));
  ASSERT_NE(h.app.grid.editor(), nullptr);
  EXPECT_EQ(h.app.grid.editor()->cell(), (CellCoord{0, 0}));
  EXPECT_EQ(h.app.grid.editor()->text(), "=B2");
}

// Letters work in either case and with either Control or Super. Formula view also needs Shift, and
// a bare "g" or a Control+"f" opens nothing.
TEST(EventRouting, ShortcutsTakeControlOrSuperAndEitherCase) {
  struct Case {
    const char* key;
    Modifiers mods;
    bool name_box, palette, formula_view;
  };
  const Modifiers control_shift{Modifiers::kControl | Modifiers::kShift};
  const Modifiers super_shift{Modifiers::kSuper | Modifiers::kShift};
  const Case cases[] = {
      {"g", kControl, true, false, false},      {"G", kSuper, true, false, false},
      {"k", kSuper, false, true, false},        {"K", kControl, false, true, false},
      {"f", control_shift, false, false, true}, {"F", super_shift, false, false, true},
      {"f", kControl, false, false, false},     {"g", kNoMods, false, false, false},
  };
  for (const Case& c : cases) {
    // A fresh harness for each case, so a popup or view toggled by one case cannot affect the
    // next.
    WindowHarness h;
    h.chr(c.key, c.mods);
    EXPECT_EQ(h.app.popups().name_box().has_value(), c.name_box) << c.key << " " << c.mods.bits;
    EXPECT_EQ(h.app.palette.is_open(), c.palette) << c.key << " " << c.mods.bits;
    EXPECT_EQ(h.app.grid.formula_view(), c.formula_view) << c.key << " " << c.mods.bits;
  }
}

TEST(EventRouting, ClipboardShortcutsInTheGridAndInTheEditor) {
  WindowHarness h;
  h.click(h.cell(0, 0));
  h.type("abc");
  h.key(NamedKey::Enter);
  h.click(h.cell(0, 0));
  // Upper-case C with Super copies A1, which shows both modifier families and both cases reach
  // copy.
  h.chr("C", kSuper);
  EXPECT_EQ(h.clipboard->text(), "abc");
  h.click(h.cell(1, 0));
  h.chr("v", kControl);
  EXPECT_EQ(h.stored(1, 0), "abc");

  // In the editor the shortcuts act on its text; pasted line breaks become blanks.
  h.clipboard->set_text("x\ny");
  h.click(h.cell(2, 0));
  h.type("12");
  // Control+A selects the editor's "12", so the paste replaces it instead of inserting next to it.
  h.chr("a", kControl);
  h.chr("v", kControl);
  ASSERT_NE(h.app.grid.editor(), nullptr);
  // The clipboard's "x\ny" arrives with its line break turned into a blank.
  EXPECT_EQ(h.app.grid.editor()->text(), "x y");
}

// An open popup takes the first Escape. Only a later Escape reaches the editor, and that one
// cancels the edit without storing it.
TEST(EventRouting, EscapeClosesOnlyAnOpenPopupAndOtherwiseCancelsTheEdit) {
  WindowHarness h;
  h.click(WindowHarness::centre(toolbar_button(h, ToolbarMenu::File).rect));
  EXPECT_EQ(h.app.popups().open_menu(), ToolbarMenu::File);
  h.click(h.cell(0, 0));  // closes the menu, selects nothing new
  h.type("typed");
  // Opening the Format menu leaves the editor for "typed" open underneath.
  h.click(WindowHarness::centre(toolbar_button(h, ToolbarMenu::Format).rect));
  ASSERT_EQ(h.app.popups().open_menu(), ToolbarMenu::Format);
  EXPECT_TRUE(h.key(NamedKey::Escape));
  EXPECT_EQ(h.app.popups().open_menu(), ToolbarMenu::None);
  ASSERT_NE(h.app.grid.editor(), nullptr) << "the first Escape belongs to the menu";
  h.key(NamedKey::Escape);
  EXPECT_EQ(h.app.grid.editor(), nullptr);
  // The cancelled edit leaves A1 empty.
  EXPECT_EQ(h.stored(0, 0), "");
}

// Clicking another button switches menus directly; clicking the open menu's own button closes it.
TEST(EventRouting, ToolbarButtonsToggleAndSwitchMenus) {
  WindowHarness h;
  const Point file = WindowHarness::centre(toolbar_button(h, ToolbarMenu::File).rect);
  const Point format = WindowHarness::centre(toolbar_button(h, ToolbarMenu::Format).rect);
  h.click(file);
  EXPECT_EQ(h.app.popups().open_menu(), ToolbarMenu::File);
  h.click(format);
  EXPECT_EQ(h.app.popups().open_menu(), ToolbarMenu::Format);
  h.click(format);
  EXPECT_EQ(h.app.popups().open_menu(), ToolbarMenu::None);
}

// A press in the menu's padding must be consumed by the menu, even though the point also lies over
// the grid or the formula row.
TEST(EventRouting, APressInsideAnOpenMenuNeverReachesWhatLiesBeneath) {
  WindowHarness h;
  h.click(WindowHarness::centre(toolbar_button(h, ToolbarMenu::File).rect));
  const Rect menu = h.rects().menu;
  ASSERT_FALSE(menu.is_empty());
  // The popup's bottom padding, below its last row, over the grid.
  const Rect last = h.hits().menu_items.back().rect;
  // At least one pixel of padding has to exist below the last item, or the test has no point to
  // press.
  ASSERT_LT(last.y1 + 1.0, menu.y1);
  const Point padding{menu.x0 + 2.0, (last.y1 + menu.y1) / 2.0};
  ASSERT_TRUE(h.rects().grid.contains(padding) || h.rects().formula_row.contains(padding));
  const std::string before = h.selection();
  EXPECT_TRUE(h.press(padding));
  h.release(padding);
  EXPECT_EQ(h.app.popups().open_menu(), ToolbarMenu::File);
  EXPECT_EQ(h.selection(), before);
  // The name box sits in the formula row, so this shows the press did not reach the formula row
  // either.
  EXPECT_FALSE(h.app.popups().name_box().has_value());

  // A menu item runs its command and closes the menu.
  h.click(WindowHarness::centre(h.hits().menu_items.front().rect));  // New sheet
  // The first File item adds a sheet, giving two.
  EXPECT_EQ(h.app.popups().open_menu(), ToolbarMenu::None);
  EXPECT_EQ(h.app.projection().sheet_names().size(), 2u);
}

// Drags the fill handle of A1 down to A4, then uses Control+D with a formula seed and tries
// Super+R on a single column.
TEST(EventRouting, FillHandleDragAndFillShortcuts) {
  WindowHarness h;
  h.click(h.cell(0, 0));
  h.type("1");
  h.key(NamedKey::Enter);
  h.click(h.cell(0, 0));
  // The handle exists only while a cell is selected, which the click above ensures.
  const auto handle = h.app.grid.fill_handle_rect();
  ASSERT_TRUE(handle);
  h.press(WindowHarness::centre(*handle));
  h.move(h.cell(0, 3));
  h.release(h.cell(0, 3));
  // One number is copied, as the fill engine does for a single seed.
  EXPECT_EQ(h.stored(0, 1), "1");
  EXPECT_EQ(h.stored(0, 3), "1");
  // The fill stops at the row where the drag was released; A5 is untouched.
  EXPECT_EQ(h.stored(0, 4), "");

  // Control+D copies the top row with shifted references and its format.
  h.dispatch(new_set_cell_action(0, h.app.projection().projected_sheet_id_at(0), 1, 0, "=A1+1",
                                 NumberFormat::of(FormatKind::Percent)));
  h.app.refresh_after_change(h.doc());
  h.click(h.cell(1, 0));
  // The Shift+click extends the selection from B1 to B1:B3.
  h.click(h.cell(1, 2), kShift);
  h.chr("d", kControl);
  // Each filled row shifts the row references by its distance from the seed: B2 gets =A2+1 and B3
  // gets =A3+1.
  EXPECT_EQ(h.stored(1, 1), "=A2+1");
  EXPECT_EQ(h.stored(1, 2), "=A3+1");
  EXPECT_EQ(h.app.status(), "Filled down B1:B3");
  EXPECT_EQ(h.app.grid.cells().cell_format_bytes(1, 2).kind, FormatKind::Percent);

  // Fill right needs at least two columns, and B1:B3 spans one, so only a status is shown.
  h.chr("R", kSuper);  // one column: nothing to fill right
  EXPECT_EQ(h.app.status(), "Select two or more columns to fill right");
}

TEST(EventRouting, ResizingToTheMinimumKeepsEveryRectangleInside) {
  WindowHarness h;
  // A 1x1 window, an empty one, and a small but non-empty one.
  for (const Rect window : {Rect{0, 0, 1, 1}, Rect{0, 0, 0, 0}, Rect{0, 0, 120, 60}}) {
    h.window = window;
    h.frame();
    const auto inside = [&](const Rect& r) {
      // An empty rectangle counts as inside, since it draws nothing.
      return r.is_empty() ||
             (r.x0 >= window.x0 && r.y0 >= window.y0 && r.x1 <= window.x1 && r.y1 <= window.y1);
    };
    EXPECT_TRUE(inside(h.rects().grid));
    EXPECT_TRUE(inside(h.rects().tab_band));
    for (const auto& b : h.hits().toolbar_buttons) EXPECT_TRUE(inside(b.rect));
    // Events on a window too small to show anything do nothing harmful.
    h.click({0.5, 0.5});
    h.send(Event::wheel_lines(0.0f, 3.0f));
    h.key(NamedKey::Down);
    // After every event the scene reports no open layers.
    EXPECT_EQ(h.scene.open_layers(), 0);
  }
}

TEST(EventRouting, ScrollbarTrackPressJumpsAndWheelScrolls) {
  WindowHarness h;
  const Rect track = h.app.grid.geometry().vertical_scrollbar_rect();
  const Rect thumb = h.app.grid.geometry().scrollbar_geometry(true);
  // A gap of at least 20 px between the thumb's end and the track's end leaves room to press the
  // track below the thumb.
  ASSERT_LT(thumb.y1 + 20.0, track.y1);
  // Pressing 10 px above the track's bottom, below the thumb, scrolls down by a jump.
  h.click({track.center().x, track.y1 - 10.0});
  EXPECT_GT(h.app.grid.geometry().scroll_y(), 0.0);

  WindowHarness w;
  EXPECT_TRUE(w.send(Event::wheel_lines(0.0f, -2.0f)));
  // Two lines down (a negative value) scroll by 96 px, which is 48 px per line.
  EXPECT_DOUBLE_EQ(w.app.grid.geometry().scroll_y(), 96.0);
  EXPECT_TRUE(w.send(Event::wheel_pixels(0.0, 40.0)));
  // 40 pixels with a positive sign scroll back up: 96 - 40 = 56.
  EXPECT_DOUBLE_EQ(w.app.grid.geometry().scroll_y(), 56.0);
}

TEST(EventRouting, NonFiniteInputIsIgnoredAndABadScaleCountsAsOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  WindowHarness h;
  // Sets scroll_y to 96 (two lines of 48 px), so rejected events can be shown to leave it
  // unchanged.
  h.send(Event::wheel_lines(0.0f, -2.0f));
  // Events holding NaN or infinity return false (not handled) and change nothing.
  EXPECT_FALSE(h.send(Event::wheel_pixels(nan, 10.0)));
  EXPECT_FALSE(h.send(Event::wheel_lines(0.0f, std::numeric_limits<float>::infinity())));
  EXPECT_FALSE(h.send(Event::press(Button::Primary, inf, 100.0)));
  EXPECT_FALSE(h.send(Event::pointer_move(nan, nan)));
  EXPECT_DOUBLE_EQ(h.app.grid.geometry().scroll_y(), 96.0);
  // A rejected pointer move must not store a non-finite pointer position.
  EXPECT_TRUE(std::isfinite(QuilloAppTestSeam::pointer(h.app).x));

  // NaN, zero, negative and infinite scales are all treated as 1. The unscaled position of D9
  // therefore still selects D9.
  for (const double scale : {nan, 0.0, -2.0, inf}) {
    bool handled = false;
    const Point target = h.cell(3, 8);
    h.widget().handle_event(Event::press(Button::Primary, target.x, target.y), kNoMods, h.state,
                            scale, handled);
    h.widget().handle_event(Event::release(Button::Primary, target.x, target.y), kNoMods, h.state,
                            scale, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(h.selection(), "D9") << scale;
    // Returns the selection to A1, so the next scale starts from a different cell.
    h.click(h.cell(0, 0));
  }
}

TEST(EventRouting, NameBoxGoesToACellOrRangeAndCommitsAnOpenEdit) {
  struct Case {
    const char* text;
    const char* selection;
    const char* status;
  };
  // Blanks and lower case are accepted, and a one-cell range collapses to that cell. XFD1048576 is
  // the last cell accepted; one column (XFE1) or one row (A1048577) beyond it is refused and the
  // selection stays on A1.
  const Case cases[] = {
      {" b2 : c4 ", "B2:C4", "Went to B2:C4"},
      {"b2:b2", "B2", "Went to B2"},
      {"XFD1048576", "XFD1048576", "Went to XFD1048576"},
      {"XFE1", "A1", "Invalid cell reference: XFE1"},
      {"A1048577", "A1", "Invalid cell reference: A1048577"},
  };
  for (const Case& c : cases) {
    WindowHarness h;
    h.click(h.cell(0, 0));
    h.type("kept");  // an open edit, written before the selection moves
    h.click(WindowHarness::centre(h.rects().name_box));
    ASSERT_TRUE(h.app.popups().name_box().has_value());
    h.chr("a", kControl);  // the name box's own text, wholly replaced
    h.type(c.text);
    h.key(NamedKey::Enter);
    EXPECT_FALSE(h.app.popups().name_box().has_value());
    EXPECT_EQ(h.selection(), c.selection) << c.text;
    EXPECT_EQ(h.app.status(), c.status) << c.text;
    // The stored edit is checked only for cases that moved the selection.
    if (std::string_view(c.status).starts_with("Went")) {
      EXPECT_EQ(h.stored(0, 0), "kept");
    }
  }
}

TEST(EventRouting, TabSwitchCommitsTheEditAndTheRenameEditorIsModal) {
  WindowHarness h({"One", "Two"});
  h.click(h.cell(0, 0));
  h.type("left behind");
  // Clicking the second tab commits the open edit on the first sheet before switching.
  h.click(WindowHarness::centre(h.hits().sheet_tabs[1].rect));
  EXPECT_EQ(h.app.projection().active_sheet(), 1u);
  EXPECT_EQ(h.stored(0, 0, 0), "left behind");

  // Secondary press on a tab opens its menu; Rename opens the editor over the tab.
  h.send(Event::press(Button::Secondary, h.hits().sheet_tabs[0].rect.center().x,
                      h.hits().sheet_tabs[0].rect.center().y));
  ASSERT_EQ(h.app.popups().tab_menu(), 0u);
  const auto& items = h.hits().tab_menu_items;
  const auto rename = std::ranges::find(items, TabMenuCode::Rename, &TabMenuHit::code);
  ASSERT_NE(rename, items.end());
  h.click(WindowHarness::centre(rename->rect));
  ASSERT_TRUE(h.app.popups().tab_rename().has_value());
  // The rename editor is open, but the harness counts no open popups.
  EXPECT_EQ(h.open_popups(), 0);

  h.type("Renamed");
  const std::string before = h.selection();
  // Because the editor is modal, the click goes to it and commits the rename; the grid selection
  // does not change.
  h.click(h.cell(4, 4));  // goes to the editor, which commits; the grid never sees it
  EXPECT_EQ(h.selection(), before);
  EXPECT_FALSE(h.app.popups().tab_rename().has_value());
  EXPECT_EQ(h.app.projection().sheet_names()[0], "Renamed");
  EXPECT_EQ(h.app.status(), "Renamed sheet to Renamed");
}

TEST(EventRouting, CardButtonsRunTheirCommands) {
  WindowHarness h;
  // Puts one line chart titled Sales on the first sheet, so its card is drawn.
  h.dispatch(new_put_chart_action(0, h.app.projection().projected_sheet_id_at(0), "Sales",
                                  ChartKind::Line, 2, 2, 4, 8));
  h.app.refresh_after_change(h.doc());
  // Card button hits exist only once a frame has been drawn.
  h.frame();
  const auto& buttons = h.hits().card_buttons;
  ASSERT_EQ(buttons.size(), 3u);
  ASSERT_TRUE(std::holds_alternative<annotation::Open>(buttons[0].action));
  h.click(h.cell(0, 0));
  h.type("typed");
  // The card's Open button selects C3 and commits the edit that is open in A1.
  h.click(WindowHarness::centre(h.hits().card_buttons[0].rect));
  EXPECT_EQ(h.selection(), "C3");
  EXPECT_EQ(h.app.status(), "Opened C3");
  EXPECT_EQ(h.stored(0, 0), "typed");
}

TEST(EventRouting, RandomEventSequencesLeaveOnePopupAtMostAndALoadableDocument) {
  // A fixed seed makes every run repeat the same event sequence.
  std::mt19937 rng(17);
  for (int run = 0; run < 6; ++run) {
    WindowHarness h({"Sheet1", "Sheet2"});
    // A uniform real in [lo, hi), drawn from the shared generator.
    auto any = [&](double lo, double hi) {
      return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    // Picks any area the last frame recorded, including empty rectangles of closed popups.
    auto pick_rect = [&]() -> Rect {
      std::vector<Rect> rects{h.rects().grid,     h.rects().toolbar,      h.rects().tab_band,
                              h.rects().name_box, h.rects().formula_text, h.rects().menu,
                              h.rects().tab_menu, h.rects().settings,     h.rects().plus};
      for (const auto& b : h.hits().toolbar_buttons) rects.push_back(b.rect);
      for (const auto& m : h.hits().menu_items) rects.push_back(m.rect);
      for (const auto& t : h.hits().sheet_tabs) rects.push_back(t.rect);
      for (const auto& t : h.hits().tab_menu_items) rects.push_back(t.rect);
      for (const auto& o : h.hits().settings_options) rects.push_back(o.rect);
      return rects[std::uniform_int_distribution<std::size_t>(0, rects.size() - 1)(rng)];
    };
    auto point_in = [&](const Rect& r) {
      // An empty rectangle falls back to a random point over a 1280 x 800 area.
      return r.is_empty() ? Point{any(0, 1280), any(0, 800)}
                          : Point{any(r.x0, r.x1), any(r.y0, r.y1)};
    };
    const char* keys[] = {"a", "1", "=", "+", "x", "g", "k", "f", "d", "v"};
    const NamedKey named[] = {NamedKey::Enter,     NamedKey::Escape, NamedKey::Down, NamedKey::Tab,
                              NamedKey::Backspace, NamedKey::Delete, NamedKey::F2};
    const Modifiers mods[] = {kNoMods, kShift, kControl, kSuper};
    for (int step = 0; step < 150; ++step) {
      // Modifier and event kind are chosen separately; kind 6, the default branch, is a secondary
      // press anywhere.
      const Modifiers m = mods[rng() % 4];
      switch (rng() % 7) {
        case 0:
          h.press(point_in(pick_rect()), m);
          break;
        case 1:
          h.release(point_in(pick_rect()));
          break;
        case 2:
          h.move(point_in(pick_rect()));
          break;
        case 3:
          h.chr(keys[rng() % std::size(keys)], m);
          break;
        case 4:
          h.key(named[rng() % std::size(named)], m);
          break;
        case 5:
          h.send(Event::wheel_lines(0.0f, static_cast<float>(any(-3, 3))));
          break;
        default:
          h.send(Event::press(Button::Secondary, any(0, 1280), any(0, 800)));
          break;
      }
      // Gaps of 0 to 399 ms fall on both sides of the 350 ms double-click limit.
      h.clock.advance(std::chrono::milliseconds(rng() % 400));
      // No event sequence may leave more than one popup open or any scene layer open.
      ASSERT_LE(h.open_popups(), 1) << "run " << run << " step " << step;
      ASSERT_EQ(h.scene.open_layers(), 0);
    }
    // After every run the saved bytes have to load back as a document.
    const auto bytes = h.doc().save();
    EXPECT_TRUE(zarn::crdt::Document::load(bytes).has_value()) << "run " << run;
  }
}

}  // namespace
}  // namespace quillo
