/*
 * Tests for ChromeLayout, which splits a window into toolbar, formula row, grid and sheet-tab
 * bands and builds hit rectangles for toolbar buttons, menus, the settings panel, sheet tabs and
 * their popups. Shell bundles the metrics, sheet names and one ChromeLayout, and its lay_out sets
 * the bounds and then runs layout_toolbar with a ShellLayoutInput. Tests then read rects() and
 * hits(). The cases cover the exact figures at default metrics, folding the toolbar into More,
 * invariants over degenerate sizes and scales, menu anchoring and column wrapping, tab width
 * clamping and scrolling, rename editors, caret stops and the cards anchor.
 */
#include "shell/chrome_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace quillo {
namespace {

// Used as a scale to check that no NaN reaches any laid-out rectangle.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Tests edit metrics or sheets before calling input() or lay_out, because input() reads them at
// the time of the call.
struct Shell {
  UiMetrics metrics = default_ui_metrics();
  std::vector<std::string> sheets = {"Sheet1", "Sheet2", "Sheet3"};
  ChromeLayout layout;

  ShellLayoutInput input(double scale = 1.0) const {
    return {.metrics = metrics, .scale = scale, .sheet_names = sheets};
  }
  // Every test lays out through here, so the bounds are always set before layout_toolbar runs.
  void lay_out(Rect bounds, ShellLayoutInput in) {
    layout.set_bounds(bounds);
    layout.layout_toolbar(in);
  }
  void lay_out(Rect bounds, double scale = 1.0) { lay_out(bounds, input(scale)); }
};

// Also rejects inverted rectangles. A zero-size rectangle on the edge of outer still counts as
// inside.
bool inside(const Rect& r, const Rect& outer) {
  return r.x0 >= outer.x0 && r.y0 >= outer.y0 && r.x1 <= outer.x1 && r.y1 <= outer.y1 &&
         r.x1 >= r.x0 && r.y1 >= r.y0;
}

// Catches NaN or infinity coming from scales such as 0, -1, NaN or infinity.
bool finite(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// Works for any container whose elements have a rect. Each pair is compared once, and the failure
// message names the indices involved. An empty container passes.
template <class Hits>
void expect_inside_without_overlap(const Hits& hits, const Rect& outer, const std::string& what) {
  for (std::size_t i = 0; i < hits.size(); ++i) {
    EXPECT_TRUE(finite(hits[i].rect)) << what << " " << i;
    EXPECT_TRUE(inside(hits[i].rect, outer)) << what << " " << i;
    for (std::size_t j = i + 1; j < hits.size(); ++j) {
      EXPECT_FALSE(hits[i].rect.intersects(hits[j].rect)) << what << " " << i << " and " << j;
    }
  }
}

// At 1280x800 the toolbar is 44 high, the formula row 40 and the tab band 38, and the grid takes
// the remaining 678.
TEST(ChromeLayout, DefaultMetricsGiveTheFixedFigures) {
  Shell s;
  s.lay_out({0, 0, 1280, 800});
  const ShellRects& r = s.layout.rects();
  EXPECT_EQ(r.toolbar, (Rect{0, 0, 1280, 44}));
  EXPECT_EQ(r.formula_row, (Rect{0, 44, 1280, 84}));
  EXPECT_EQ(r.grid, (Rect{0, 84, 1280, 762}));
  EXPECT_EQ(r.tab_band, (Rect{0, 762, 1280, 800}));
  EXPECT_EQ(r.name_box, (Rect{8, 48, 100, 80}));
  EXPECT_EQ(r.fx, (Rect{100, 48, 129, 80}));
  EXPECT_EQ(r.formula_text, (Rect{129, 48, 1272, 80}));

  const auto& buttons = s.layout.hits().toolbar_buttons;
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(buttons[0].label, "File");
  EXPECT_EQ(buttons[0].menu, ToolbarMenu::File);
  // "File ▾" is six characters: 6 x 12 x 0.6 plus two 12-pixel paddings.
  EXPECT_DOUBLE_EQ(buttons[0].rect.x0, 8.0);
  EXPECT_DOUBLE_EQ(buttons[0].rect.x1, 8.0 + 43.2 + 24.0);
  // The 32-pixel button sits 6 pixels from each edge of the 44-pixel toolbar.
  EXPECT_DOUBLE_EQ(buttons[0].rect.y0, 6.0);
  EXPECT_DOUBLE_EQ(buttons[0].rect.y1, 38.0);
  EXPECT_EQ(buttons[2].label, "Σ Sum");
  EXPECT_EQ(buttons[2].command, MenuCode::AutoSum);
  EXPECT_EQ(buttons[3].command, MenuCode::DocumentSettings);

  // Tabs: 64 wide at least, 4 apart, from x 8; "+" is square after the last.
  const auto& tabs = s.layout.hits().sheet_tabs;
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0].rect.x0, 8.0);
  // The 32-pixel tabs start 4 below the band top at 762 and end 2 above its bottom at 800.
  EXPECT_EQ(tabs[0].rect.y0, 766.0);
  EXPECT_EQ(tabs[0].rect.y1, 798.0);
  // "Sheet1" is 6 x 7.2 = 43.2 plus 24 of padding, so 67.2 wide, above the 64 minimum. This puts
  // x1 at 75.2.
  EXPECT_DOUBLE_EQ(tabs[0].rect.x1, 8 + 6 * 7.2 + 24);
  EXPECT_DOUBLE_EQ(tabs[1].rect.x0, tabs[0].rect.x1 + 4.0);
  EXPECT_DOUBLE_EQ(r.plus.x0, tabs[2].rect.x1 + 4.0);
  EXPECT_DOUBLE_EQ(r.plus.width(), 32.0);
}

TEST(ChromeLayout, ToolbarCollapsesIntoMore) {
  // The four default labels need 351.2 pixels plus two 8-pixel margins.
  struct Case {
    double width;
    double scale;
    bool collapsed;
  };
  // At scale 1 the labels need 367.2 pixels, so a width of 368 fits and 367 folds. At scale 1.5
  // the cases show 700 folding and 720 not.
  for (const Case c :
       {Case{1280, 1.0, false}, Case{368, 1.0, false}, Case{367, 1.0, true}, Case{700, 1.5, true},
        Case{719, 2.0, true}, Case{720, 1.5, false}, Case{700, 1.0, false}}) {
    Shell s;
    s.lay_out({0, 0, c.width, 600}, c.scale);
    EXPECT_EQ(s.layout.toolbar_collapsed(), c.collapsed) << c.width << " at " << c.scale;
    const auto& buttons = s.layout.hits().toolbar_buttons;
    // Folded, the third button is a More menu with no command of its own.
    if (c.collapsed) {
      ASSERT_EQ(buttons.size(), 3u);
      EXPECT_EQ(buttons[2].label, "More");
      EXPECT_EQ(buttons[2].menu, ToolbarMenu::More);
      EXPECT_FALSE(buttons[2].command);
    } else {
      EXPECT_EQ(buttons.size(), 4u);
    }
  }
  // Measured labels that no longer fit fold the toolbar at scale 1 too.
  Shell wide;
  // A measured width in label_widths is used instead of the character estimate, so this label
  // alone overflows a 1280 toolbar.
  wide.metrics.label_widths["Doc settings"] = 1000.0;
  wide.lay_out({0, 0, 1280, 800});
  EXPECT_TRUE(wide.layout.toolbar_collapsed());
}

// Whatever the window and scale, the bands tile the window and nothing leaves its band.
TEST(ChromeLayout, InvariantsHoldAtEverySizeAndScale) {
  // The windows include 1x1, empty and a window offset from the origin.
  const Rect windows[] = {{0, 0, 1, 1},         {0, 0, 50, 30},   {0, 0, 300, 200},
                          {0, 0, 367, 500},     {0, 0, 700, 500}, {0, 0, 1280, 800},
                          {10, 20, 3010, 2020}, {0, 0, 0, 0}};
  // Zero, NaN, negative and infinite scales are set both in the metrics and in the input.
  const double scales[] = {
      0.0, kNaN, -1.0, 0.5, 1.0, 1.5, 2.0, 100.0, std::numeric_limits<double>::infinity()};
  const ToolbarMenu menus[] = {ToolbarMenu::File, ToolbarMenu::Format, ToolbarMenu::More};
  for (const Rect& window : windows) {
    for (const double scale : scales) {
      // Popups 0 to 2 open a toolbar menu and 3 opens settings. Popups 4 and 5 open the tab menu
      // for sheet 0 and for the long sheet at index 3.
      for (int popup = 0; popup < 6; ++popup) {
        Shell s;
        s.metrics.scale = scale;
        // A 300-character name forces tab-width clamping and rename-editor clipping.
        s.sheets.push_back(std::string(300, 'W'));
        ShellLayoutInput in = s.input(scale);
        if (popup < 3) in.open_menu = menus[popup];
        in.settings_open = popup == 3;
        if (popup == 4) in.tab_menu = 0;
        if (popup == 5) in.tab_menu = 3;
        s.lay_out(window, in);
        const std::string at = "window " + std::to_string(window.width()) + "x" +
                               std::to_string(window.height()) + " scale " + std::to_string(scale) +
                               " popup " + std::to_string(popup);
        SCOPED_TRACE(at);
        const ShellRects& r = s.layout.rects();
        const Rect bands[] = {r.toolbar, r.formula_row, r.grid, r.tab_band};
        // Together these checks make the four bands tile the window: first top at window top, last
        // bottom at window bottom, each starting where the one before ends, each full width.
        EXPECT_EQ(r.toolbar.y0, window.y0);
        EXPECT_EQ(r.tab_band.y1, window.y1);
        for (std::size_t i = 0; i < 4; ++i) {
          EXPECT_TRUE(finite(bands[i]));
          EXPECT_TRUE(inside(bands[i], window));
          EXPECT_EQ(bands[i].x0, window.x0);
          EXPECT_EQ(bands[i].x1, window.x1);
          if (i > 0) {
            EXPECT_EQ(bands[i].y0, bands[i - 1].y1);
          }
        }
        expect_inside_without_overlap(s.layout.hits().toolbar_buttons, r.toolbar, "button");
        auto tabs = s.layout.hits().sheet_tabs;
        // "+" is stored as a SheetTabHit with marker 99 so the same overlap check covers it with
        // the tabs.
        tabs.push_back({r.plus, 99});
        expect_inside_without_overlap(tabs, r.tab_band, "tab");
        // The formula-row pieces reuse SheetTabHit only to fit the helper. The numbers are labels.
        std::vector<SheetTabHit> row = {{r.name_box, 0}, {r.fx, 1}, {r.formula_text, 2}};
        expect_inside_without_overlap(row, r.formula_row, "formula row");
        const Rect popups[] = {r.menu, r.settings, r.tab_menu};
        for (const Rect& p : popups) {
          EXPECT_TRUE(finite(p));
          // A closed popup is Rect{}, which would fail inside() for the window offset to 10,20, so
          // only open popups are checked.
          if (p != Rect{}) {
            EXPECT_TRUE(inside(p, window));
          }
        }
        expect_inside_without_overlap(s.layout.hits().menu_items, r.menu, "menu item");
        expect_inside_without_overlap(s.layout.hits().settings_options, r.settings, "option");
        expect_inside_without_overlap(s.layout.hits().tab_menu_items, r.tab_menu, "tab item");
        expect_inside_without_overlap(s.layout.hits().tab_swatches, r.tab_menu, "swatch");
        // Index 3 is the 300-character sheet, whose rename editor must still be cut to the window.
        EXPECT_TRUE(inside(s.layout.tab_rename_rect(3, s.metrics), window));
      }
    }
  }
}

TEST(ChromeLayout, MenusAnchorUnderTheirButton) {
  Shell s;
  ShellLayoutInput in = s.input();
  in.open_menu = ToolbarMenu::File;
  s.lay_out({0, 0, 1280, 800}, in);
  const Rect file_button = s.layout.hits().toolbar_buttons[0].rect;
  const Rect menu = s.layout.rects().menu;
  EXPECT_EQ(menu.x0, file_button.x0);
  // The menu starts at the button's left edge, 4 below its bottom. Its height is 8 of padding
  // above and below plus 7 rows of 30.
  EXPECT_EQ(menu.y0, file_button.y1 + 4.0);
  EXPECT_EQ(menu.width(), 196.0);
  EXPECT_EQ(menu.height(), 16.0 + 7 * 30.0);
  const auto& items = s.layout.hits().menu_items;
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0].command.code, MenuCode::NewSheet);
  EXPECT_EQ(items[6].command.code, MenuCode::ExportOds);
  // Row 1 starts at menu.y0 + 8 + 30 = 38 and is inset 8 on both sides.
  EXPECT_EQ(items[1].rect, (Rect{menu.x0 + 8, menu.y0 + 38, menu.x1 - 8, menu.y0 + 68}));

  // The File menu is narrower than 196 only when the window is.
  s.lay_out({0, 0, 150, 800}, in);
  // In a 150-wide window the 196 width no longer fits, and the menu is cut to 142.
  EXPECT_EQ(s.layout.rects().menu.width(), 142.0);

  // The Format menu carries the effective conventions; More shows the formula-view toggle.
  in.open_menu = ToolbarMenu::Format;
  in.conventions = {Currency::JPY, DateStyle::Long, TimeStyle::H12};
  s.lay_out({0, 0, 1280, 800}, in);
  const auto& format = s.layout.hits().menu_items;
  ASSERT_EQ(format.size(), 9u);
  // Item values follow in.conventions: here JPY gives Currency value 3, Long gives Date 3 and H12
  // gives Time 1.
  EXPECT_EQ(format[2].command, (MenuCommand{MenuCode::Currency, 3}));
  EXPECT_EQ(format[4].command, (MenuCommand{MenuCode::Date, 3}));
  EXPECT_EQ(format[5].command, (MenuCommand{MenuCode::Time, 1}));
  EXPECT_EQ(format[8].command, (MenuCommand{MenuCode::ClearFormat, 0}));
  EXPECT_EQ(s.layout.rects().menu.width(), 160.0);

  // More has no button while the toolbar is not folded: nothing is laid out.
  in.open_menu = ToolbarMenu::More;
  s.lay_out({0, 0, 1280, 800}, in);
  EXPECT_TRUE(s.layout.hits().menu_items.empty());
  s.lay_out({0, 0, 700, 800}, [&] {
    ShellLayoutInput scaled = in;
    scaled.scale = 1.5;
    return scaled;
  }());
  ASSERT_EQ(s.layout.hits().menu_items.size(), 3u);
  EXPECT_EQ(s.layout.hits().menu_items[2].command.code, MenuCode::FormulaView);
}

TEST(ChromeLayout, SettingsPanelIsCentredWithThreeGroups) {
  Shell s;
  ShellLayoutInput in = s.input();
  in.settings_open = true;
  s.lay_out({0, 0, 1280, 800}, in);
  const Rect panel = s.layout.rects().settings;
  EXPECT_EQ(panel.width(), 440.0);
  // 440 wide and centred on the middle of the 1280x800 window.
  EXPECT_DOUBLE_EQ(panel.center().x, 640.0);
  EXPECT_DOUBLE_EQ(panel.center().y, 400.0);
  const auto& options = s.layout.hits().settings_options;
  // 10 currency options, then 5 date, then 3 clock, in that order.
  ASSERT_EQ(options.size(), 10u + 5u + 3u);
  EXPECT_EQ(options[0].group, SettingsGroup::Currency);
  EXPECT_EQ(options[0].value, kDefaultCurrencyValue);
  EXPECT_EQ(options[9].value, 8);
  EXPECT_EQ(options[10].group, SettingsGroup::Date);
  EXPECT_EQ(options[10].value, kDefaultDateValue);
  EXPECT_EQ(options[15].group, SettingsGroup::Clock);
  EXPECT_EQ(options[15].value, kDefaultClockValue);
  // Options start right of the widest caption and each group begins a row of its own.
  const double start = panel.x0 + 24 + 8 * 7.2 + 16;
  EXPECT_DOUBLE_EQ(options[0].rect.x0, start);
  EXPECT_DOUBLE_EQ(options[10].rect.x0, start);
  EXPECT_DOUBLE_EQ(options[0].rect.y0, s.layout.rects().settings_group_y[0]);
  EXPECT_DOUBLE_EQ(options[15].rect.y0, s.layout.rects().settings_group_y[2]);
  // Ten currency options do not fit one line: they wrap before the limit.
  EXPECT_GT(options[9].rect.y0, options[0].rect.y0);
  // The 1e-9 allows for rounding against the right padding of 24.
  for (const auto& option : options) EXPECT_LE(option.rect.x1, panel.x1 - 24 + 1e-9);
}

TEST(ChromeLayout, SettingsOptionWrapsOnlyAfterTheFirstOfItsLine) {
  const UiMetrics m = default_ui_metrics();
  std::vector<SettingsOptionHit> options;
  // wrap_limit 150 is the x an option may not pass unless it starts its line.
  SettingsCursor cursor{.row_start = 100, .wrap_limit = 150, .row_height = 26, .x = 100, .y = 0};
  // Wider than the line: it stays where the line starts.
  push_settings_option(m, options, cursor, "A very long option", SettingsGroup::Date, 0);
  EXPECT_EQ(options[0].rect.x0, 100.0);
  EXPECT_EQ(options[0].rect.y0, 0.0);
  // The cursor is already past 150, so "US" goes to a new line at y 26 + 8 = 34 and is 2 x 7.2 +
  // 24 = 38.4 wide.
  push_settings_option(m, options, cursor, "US", SettingsGroup::Date, 1);
  EXPECT_EQ(options[1].rect.x0, 100.0);
  EXPECT_EQ(options[1].rect.y0, 26.0 + 8.0);
  EXPECT_EQ(options[1].rect.x1, 100.0 + 2 * 7.2 + 24);
  // The cursor advances past the option plus an 8-pixel gap.
  EXPECT_EQ(cursor.x, options[1].rect.x1 + 8.0);
}

TEST(ChromeLayout, TabWidthsAreClamped) {
  struct Case {
    double label_line_height;
    std::string name;
    double width;
  };
  // At line height 15 tab widths are held between 64 and 180. At 30 both bounds double to 128 and
  // 360. "Budget" at 67.2 falls between and is not changed.
  for (const Case& c :
       {Case{15, "A", 64}, Case{15, std::string(100, 'x'), 180}, Case{15, "Budget", 6 * 7.2 + 24},
        Case{30, "A", 128}, Case{30, std::string(100, 'x'), 360}}) {
    Shell s;
    s.metrics.label_line_height = c.label_line_height;
    s.sheets = {c.name};
    s.lay_out({0, 0, 1280, 800});
    EXPECT_DOUBLE_EQ(s.layout.hits().sheet_tabs[0].rect.width(), c.width) << c.name;
  }
}

TEST(ChromeLayout, RenameEditorIsWideEnoughAndNeverNarrowerThanItsTab) {
  Shell s;
  s.sheets = {"A", std::string(60, 'x')};
  s.lay_out({0, 0, 1280, 800});
  const auto& tabs = s.layout.hits().sheet_tabs;
  // The editor for "A" is 150 wide, from 8 to 158, though its tab is only 64.
  EXPECT_EQ(s.layout.tab_rename_rect(0, s.metrics),
            (Rect{8, tabs[0].rect.y0, 158, tabs[0].rect.y1}));
  // The 60-character tab is clamped to 180, which is already wide enough, so the editor ends with
  // the tab.
  EXPECT_EQ(s.layout.tab_rename_rect(1, s.metrics).x1, tabs[1].rect.x1);  // 180 wide
  // An unknown sheet edits over "+".
  EXPECT_EQ(s.layout.tab_rename_rect(7, s.metrics).x0, s.layout.rects().plus.x0);
  // A narrow window cuts it at the right margin.
  s.lay_out({0, 0, 120, 800});
  // The 150-wide editor is cut at 120 - 8 = 112.
  EXPECT_EQ(s.layout.tab_rename_rect(0, s.metrics).x1, 112.0);
}

TEST(ChromeLayout, TabMenuOpensAboveItsTabInsideTheWindow) {
  Shell s;
  // Fourteen tabs make the last tab reach near the right side of a 1000-wide window.
  s.sheets.assign(14, "Sheet");
  ShellLayoutInput in = s.input();
  for (std::uint32_t sheet : {0u, 13u}) {
    in.tab_menu = sheet;
    s.lay_out({0, 0, 1000, 800}, in);
    const Rect tab = s.layout.hits().sheet_tabs[sheet].rect;
    const Rect menu = s.layout.rects().tab_menu;
    EXPECT_EQ(menu.y1, tab.y0 - 4.0);
    EXPECT_EQ(menu.width(), 188.0);
    // 16 of padding, six 30-pixel rows, then 4 + 8 + 12.5 + 20 for the separator, caption and
    // swatch row: 240.5 in all.
    EXPECT_EQ(menu.height(), 16 + 6 * 30 + 4 + 8 + 12.5 + 20);
    if (sheet == 0) {
      EXPECT_EQ(menu.x0, tab.x0);
    }
    if (sheet == 13) {
      // For the last tab the 188-wide menu is pushed left to end 8 from the window edge.
      EXPECT_EQ(menu.x1, 1000.0 - 8.0);
    }
    const auto& items = s.layout.hits().tab_menu_items;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].code, TabMenuCode::Rename);
    EXPECT_EQ(items[5].code, TabMenuCode::Delete);
    const auto& swatches = s.layout.hits().tab_swatches;
    // The first swatch clears the colour and the others set one. The seventh carries value 5.
    ASSERT_EQ(swatches.size(), 7u);
    EXPECT_EQ(swatches[0].code, TabMenuCode::ClearColour);
    EXPECT_EQ(swatches[6].code, TabMenuCode::SetColour);
    EXPECT_EQ(swatches[6].value, 5u);
    EXPECT_EQ(swatches[1].rect.x0, swatches[0].rect.x1 + 4.0);
    // The swatch row starts below the last item after the 8 + 12.5 + 4 gap used for the caption.
    EXPECT_EQ(swatches[0].rect.y0, items[5].rect.y1 + 8 + 12.5 + 4);
  }
  // A short window keeps it above the tab, its rows in two columns.
  in.tab_menu = 0;
  // At 200 tall the rows no longer fit in one column, so the menu keeps its place above the tab
  // and doubles in width.
  s.lay_out({0, 0, 1000, 200}, in);
  EXPECT_EQ(s.layout.rects().tab_menu.y1, s.layout.hits().sheet_tabs[0].rect.y0 - 4.0);
  EXPECT_EQ(s.layout.rects().tab_menu.width(), 2 * 188.0);
}

// However short the window, an open menu keeps clear of the control that opened it (so pressing
// that again closes it) and every row keeps its full height: rows that do not fit continue in
// another column.
TEST(ChromeLayout, ShortWindowsKeepMenusOffTheirButtonAndRowsWhole) {
  struct Case {
    ToolbarMenu menu;  // None: the tab menu of the first sheet
    double height;
    std::size_t columns;
  };
  // File has 7 rows: one column at 800, two at 230, four at 150.
  const Case cases[] = {
      {ToolbarMenu::File, 800, 1},   {ToolbarMenu::File, 230, 2},   {ToolbarMenu::File, 150, 4},
      {ToolbarMenu::Format, 360, 1}, {ToolbarMenu::Format, 299, 2}, {ToolbarMenu::Format, 150, 5},
      {ToolbarMenu::None, 360, 1},   {ToolbarMenu::None, 283, 1},   {ToolbarMenu::None, 270, 2},
      {ToolbarMenu::None, 200, 2},   {ToolbarMenu::None, 180, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.menu) << " at height " << c.height);
    Shell s;
    ShellLayoutInput in = s.input();
    const bool tab = c.menu == ToolbarMenu::None;
    if (tab) {
      in.tab_menu = 0;
    } else {
      in.open_menu = c.menu;
    }
    const Rect window{0, 0, 1000, c.height};
    s.lay_out(window, in);
    const ShellRects& r = s.layout.rects();
    const Rect popup = tab ? r.tab_menu : r.menu;
    // The opener defaults to the first sheet tab. For a toolbar menu the loop below replaces it
    // with the matching button.
    Rect opener = s.layout.hits().sheet_tabs.empty() ? Rect{} : s.layout.hits().sheet_tabs[0].rect;
    if (!tab) {
      for (const auto& button : s.layout.hits().toolbar_buttons) {
        if (button.menu == c.menu) opener = button.rect;
      }
    }
    // Without an opener the intersection check below would pass trivially.
    ASSERT_FALSE(opener.is_empty());
    EXPECT_TRUE(inside(popup, window));
    EXPECT_FALSE(popup.intersects(opener));
    std::vector<Rect> rows;
    if (tab) {
      for (const auto& item : s.layout.hits().tab_menu_items) rows.push_back(item.rect);
      EXPECT_EQ(rows.size(), 6u);
      for (const auto& swatch : s.layout.hits().tab_swatches) {
        EXPECT_EQ(swatch.rect.height(), 20.0);
        EXPECT_TRUE(inside(swatch.rect, popup));
      }
    } else {
      for (const auto& item : s.layout.hits().menu_items) rows.push_back(item.rect);
    }
    // Each distinct row left edge is one column.
    std::set<double> lefts;
    for (const Rect& row : rows) {
      EXPECT_EQ(row.height(), 30.0);
      EXPECT_TRUE(inside(row, popup));
      lefts.insert(row.x0);
    }
    EXPECT_EQ(lefts.size(), c.columns);
  }
}

// With more tabs than fit, the strip shows a run of them beside its back and forward buttons
// and "+", all inside the band; the active tab is brought into view when it changes, and
// scrolling reaches every tab.
TEST(ChromeLayout, ManyTabsScrollAndKeepTheActiveTabInView) {
  Shell s;
  s.sheets.clear();
  // Sixty-four tabs overflow a 1280-wide strip, so the scroll buttons appear.
  for (int i = 1; i <= 64; ++i) s.sheets.push_back("Sheet" + std::to_string(i));
  ShellLayoutInput in = s.input();
  const Rect window{0, 0, 1280, 800};
  auto shown = [&] {
    std::set<std::uint32_t> out;
    for (const auto& tab : s.layout.hits().sheet_tabs) out.insert(tab.sheet);
    return out;
  };
  // The active sheet jumps forward and back so the strip must scroll both ways to show it.
  for (const std::uint32_t active : {0u, 63u, 20u, 5u, 40u}) {
    SCOPED_TRACE(active);
    in.active_sheet = active;
    s.lay_out(window, in);
    const ShellRects& r = s.layout.rects();
    EXPECT_TRUE(shown().contains(active));
    auto parts = s.layout.hits().sheet_tabs;
    // Back, forward and "+" join the tabs with markers 100 to 102 for the overlap check.
    parts.push_back({r.tabs_back, 100});
    parts.push_back({r.tabs_forward, 101});
    parts.push_back({r.plus, 102});
    expect_inside_without_overlap(parts, r.tab_band, "strip");
    for (const Rect& button : {r.tabs_back, r.tabs_forward, r.plus}) {
      EXPECT_EQ(button.width(), 32.0);
    }
    // Scrolling away from the active tab stays where it was put until another tab is active.
    s.layout.scroll_tabs(-100);
    s.lay_out(window, in);
    EXPECT_EQ(s.layout.first_tab_shown(), 0u);
  }
  std::set<std::uint32_t> reached = shown();
  // Sixty-four single steps forward show every tab at some point. The check after the loop shows
  // the strip stops with tab 63 still in view.
  for (int step = 0; step < 64; ++step) {
    s.layout.scroll_tabs(1);
    s.lay_out(window, in);
    const auto now = shown();
    reached.insert(now.begin(), now.end());
  }
  EXPECT_EQ(reached.size(), 64u);
  EXPECT_TRUE(shown().contains(63u)) << "the strip scrolls no further than its last tab";

  // Few tabs: no scroll buttons, "+" right after the last tab.
  s.sheets.resize(3);
  ShellLayoutInput few = s.input();
  few.active_sheet = 2;
  s.lay_out(window, few);
  EXPECT_TRUE(s.layout.rects().tabs_back.is_empty());
  EXPECT_EQ(s.layout.hits().sheet_tabs.size(), 3u);
  EXPECT_EQ(s.layout.first_tab_shown(), 0u);

  // No sheets yet in a window not laid out: only "+".
  s.sheets.clear();
  // An empty window with no sheets yields no tabs and no scroll buttons.
  s.lay_out(Rect{}, s.input());
  EXPECT_TRUE(s.layout.hits().sheet_tabs.empty());
  EXPECT_TRUE(s.layout.rects().tabs_back.is_empty());
}

TEST(ChromeLayout, CaretStopNearestToThePointer) {
  ChromeLayout layout;
  // With no stops set, any x gives stop 0.
  EXPECT_EQ(layout.formula_bar_caret_at(50.0), 0u);
  layout.set_formula_caret_stops({10, 20, 30});
  struct Case {
    double x;
    std::size_t stop;
  };
  // 15 lies halfway between 10 and 20 and picks the earlier stop. 16 picks 20. Points before the
  // first stop or after the last clamp to the end stops.
  for (const Case c : {Case{-5, 0}, Case{15, 0}, Case{16, 1}, Case{26, 2}, Case{900, 2}}) {
    EXPECT_EQ(layout.formula_bar_caret_at(c.x), c.stop) << c.x;
  }
}

TEST(ChromeLayout, CardsAnchorSitsBelowTheColumnHeader) {
  Shell s;
  s.lay_out({0, 0, 1280, 800});
  const CardsAnchor anchor = s.layout.cards_anchor(GridTextMetrics{});
  // The anchor sits 28 below the grid top at 84 and 16 in from the grid's right edge at 1280.
  EXPECT_EQ(anchor.top, 84.0 + 28.0);
  EXPECT_EQ(anchor.right, 1280.0 - 16.0);
  EXPECT_EQ(anchor.grid_top, 84.0);
  EXPECT_EQ(anchor.grid_right, 1280.0);
}

}  // namespace
}  // namespace quillo
