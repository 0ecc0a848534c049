// The shell's painters on recorded scenes: which texts, in which colour role, where.

#include "shell/window_paint.h"

#include <gtest/gtest.h>

#include <variant>

#include "../../runtime/ui/test_theme.h"

namespace quillo {
namespace {

namespace ui = zarn::ui;

// Paints into a recorded scene through a PaintKit built from the members above it, which are
// initialised first because they are declared first. Helpers then pick texts, bars and line
// segments out of the recorded commands.
struct Painted : ::testing::Test {
  ui::scene::Scene scene;
  ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  ui::tokens::Theme theme = ui::testing::probe_theme();
  UiMetrics metrics = default_ui_metrics();
  PaintKit kit{scene, ui::Affine::identity(), renderer, theme, metrics};
  std::vector<CardButtonHit> buttons;
  // A grid area of 900 x 700 with its cards anchored below a 28-pixel header.
  Rect area{0, 60, 900, 760};
  // Each chart's numbers are computed from a store over the given values, as the shell would,
  // before painting. Buttons accumulate across calls until a test clears them.
  void cards(const std::vector<ChartRecord>& charts, const CellMap<CellValue>& values,
             const Rect& where) {
    std::vector<std::vector<double>> numbers;
    const CellMapStore cells({}, {}, values);
    for (const auto& c : charts) numbers.push_back(chart_numbers(cells, c));
    paint_chart_cards(kit, where, anchor, charts, numbers, buttons);
  }
  CardsAnchor anchor{88, 884, 60, 900};

  // The pointers point into the scene and are only good until the scene is reset or painted again.
  std::vector<const ui::scene::TextCmd*> texts() const {
    std::vector<const ui::scene::TextCmd*> out;
    for (const auto& c : scene.commands()) {
      if (const auto* t = std::get_if<ui::scene::TextCmd>(&c)) out.push_back(t);
    }
    return out;
  }
  // Returns the first text command whose text is exactly s, or null when there is none.
  const ui::scene::TextCmd* text(std::string_view s) const {
    for (const auto* t : texts()) {
      if (t->text == s) return t;
    }
    return nullptr;
  }
  // Accent fills that are plain rectangles: the bars of a column chart.
  std::vector<Rect> bars() const {
    std::vector<Rect> out;
    for (const auto& c : scene.commands()) {
      const auto* f = std::get_if<ui::scene::FillCmd>(&c);
      if (f && f->color == theme.colors.accent && std::holds_alternative<Rect>(f->shape)) {
        out.push_back(std::get<Rect>(f->shape));
      }
    }
    return out;
  }
  // Counts accent strokes shaped as lines. A line chart of n points draws n − 1 of them.
  int accent_lines() const {
    int n = 0;
    for (const auto& c : scene.commands()) {
      const auto* s = std::get_if<ui::scene::StrokeCmd>(&c);
      if (s && s->color == theme.colors.accent && std::holds_alternative<ui::Line>(s->shape)) ++n;
    }
    return n;
  }
};

// The corners are (c0, r0) and (c1, r1). Every chart is titled "Sales".
ChartRecord chart(ChartKind kind, std::uint32_t c0, std::uint32_t r0, std::uint32_t c1,
                  std::uint32_t r1, std::string id = "c1") {
  return ChartRecord{std::move(id), "Sales", kind, c0, r0, c1, r1};
}

// Cell (c, r) holds r·10 + c over three columns and twenty rows, except that B1 is text. A lone −1
// sits far away at (5000, 900000).
TEST(ChartNumbers, RowMajorStoredNumbersUpToTheLimitWhateverTheRangeSize) {
  CellMap<CellValue> values;
  for (std::uint32_t r = 0; r < 20; ++r) {
    for (std::uint32_t c = 0; c < 3; ++c) values[{c, r}] = CellValue::number(r * 10.0 + c);
  }
  values[{1, 0}] = CellValue::text("label");
  values[{5000, 900000}] = CellValue::number(-1.0);
  const CellMapStore cells({}, {}, values);
  struct Case {
    ChartRecord chart;
    std::size_t count;
    std::vector<double> first;
  };
  // From (0,0) to (1,1): A1 = 0, B1 is skipped as text, then A2 = 10 and B2 = 11, giving 3
  // numbers. The 3 × 20 block has 59 numbers but is capped at 48, and the whole sheet yields the
  // same 48 without reaching the far cell.
  const Case cases[] = {
      {chart(ChartKind::Line, 0, 0, 1, 1), 3, {0, 10, 11}},
      {chart(ChartKind::Line, 1, 1, 0, 0), 3, {0, 10, 11}},  // corners in any order
      {chart(ChartKind::Line, 0, 0, 2, 19), 48, {0, 2, 10, 11, 12, 20}},
      {chart(ChartKind::Line, 0, 0, 16383, 1048575), 48, {0, 2, 10, 11, 12, 20}},
      {chart(ChartKind::Line, 4999, 899999, 16383, 1048575), 1, {-1}},
      {chart(ChartKind::Line, 10, 10, 12, 12), 0, {}},
  };
  for (const Case& c : cases) {
    const auto got = chart_numbers(cells, c.chart);
    // c1 and r1 identify the failing case.
    ASSERT_EQ(got.size(), c.count) << c.chart.c1 << "," << c.chart.r1;
    for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(got[i], c.first[i]) << i;
  }
  // The first 48 numbers in row order: rows 0..15 of three columns, less the text, then A17.
  const auto all = chart_numbers(cells, chart(ChartKind::Line, 0, 0, 16383, 1048575));
  EXPECT_EQ(all.back(), 160.0);
}

TEST_F(Painted, AtMostThreeChartCardsAndNoneThatWouldPassTheGrid) {
  const std::vector<ChartRecord> four{
      chart(ChartKind::Line, 0, 0, 0, 3, "a"), chart(ChartKind::Column, 0, 0, 0, 3, "b"),
      chart(ChartKind::Line, 0, 0, 0, 3, "c"), chart(ChartKind::Line, 0, 0, 0, 3, "d")};
  cards(four, {}, area);
  // Four charts give 9 buttons: three cards of three buttons each, none reaching below the grid.
  EXPECT_EQ(buttons.size(), 9u);
  EXPECT_EQ(chart_card_height(metrics), 176.0);
  for (const auto& b : buttons) EXPECT_LE(b.rect.y1, area.y1);

  buttons.clear();
  // Below the 28-pixel header and a further 12 pixels, this area leaves 175 pixels. That is one
  // less than the 176-pixel card, so not even the first card fits.
  const Rect short_area{0, 60, 900, 60 + 28 + 12 + 175};
  cards(four, {}, short_area);
  EXPECT_TRUE(buttons.empty());

  // Buttons carry their commands: Open goes to the range's first cell.
  buttons.clear();
  cards(std::vector{chart(ChartKind::Line, 2, 2, 4, 8, "x")}, {}, area);
  ASSERT_EQ(buttons.size(), 3u);
  // Open targets the range's first corner (2,2). Edit and Delete carry the chart's id.
  EXPECT_EQ(buttons[0].action, AnnotationCommand(annotation::Open{2, 2}));
  EXPECT_EQ(buttons[1].action, AnnotationCommand(annotation::EditChart{"x"}));
  EXPECT_EQ(buttons[2].action, AnnotationCommand(annotation::DeleteChart{"x"}));
  const auto* open = text("Open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->color, theme.colors.accent);
  // The Open label starts inside its button's left half.
  EXPECT_GT(open->transform.e, buttons[0].rect.x0);
  EXPECT_LT(open->transform.e, buttons[0].rect.center().x);
}

TEST_F(Painted, ChartPlotsFromNumbersOnly) {
  CellMap<CellValue> values;
  values[{0, 0}] = CellValue::text("a");
  // A range holding only text paints the faint hint instead of a plot.
  cards(std::vector{chart(ChartKind::Column, 0, 0, 0, 2)}, values, area);
  const auto* hint = text("Select numeric cells to plot");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->color, theme.colors.text_faint);

  // Clearing the scene between paints keeps the helpers looking at one paint only.
  scene.reset();
  values[{0, 1}] = CellValue::number(7);
  cards(std::vector{chart(ChartKind::Line, 0, 0, 0, 2)}, values, area);
  EXPECT_EQ(accent_lines(), 0) << "a single number draws no line";
  scene.reset();
  cards(std::vector{chart(ChartKind::Column, 0, 0, 0, 2)}, values, area);
  ASSERT_EQ(bars().size(), 1u);
  // Both a single value (7) and three equal values (5) give 2-pixel bars, so bar height does not
  // follow the raw magnitude when the values are all equal.
  EXPECT_DOUBLE_EQ(bars()[0].height(), 2.0);

  scene.reset();
  for (std::uint32_t r = 0; r < 3; ++r) values[{0, r}] = CellValue::number(5);
  cards(std::vector{chart(ChartKind::Column, 0, 0, 0, 2)}, values, area);
  ASSERT_EQ(bars().size(), 3u);
  for (const Rect& bar : bars()) EXPECT_DOUBLE_EQ(bar.height(), 2.0);
  scene.reset();
  cards(std::vector{chart(ChartKind::Line, 0, 0, 0, 2)}, values, area);
  // Three points make two segments.
  EXPECT_EQ(accent_lines(), 2);
}

TEST_F(Painted, CommentCardLinesAndTheirButtons) {
  struct Case {
    bool resolved;
    std::size_t replies;
    const char* header;
    const char* status;
  };
  for (const Case c : {Case{true, 1, "B2:C3 · Ann · Resolved", "1 reply · Reopen"},
                       Case{false, 2, "B2:C3 · Ann", "2 replies · Resolve"}}) {
    scene.reset();
    buttons.clear();
    // The thread spans columns 1–2 and rows 1–2, so it shows as B2:C3. Its 80-character body is
    // longer than the 56 passed below.
    CommentThread thread{"t1", "Ann", std::string(80, 'w'), {}, 1, 1, 2, 2, c.resolved};
    thread.replies.resize(c.replies);
    paint_comment_card(kit, area, anchor, 56.0, thread, buttons);
    EXPECT_EQ(comment_card_height(metrics), 178.0);
    const auto* header = text(c.header);
    ASSERT_NE(header, nullptr) << c.header;
    EXPECT_EQ(header->color, theme.colors.text);
    const auto* status = text(c.status);
    ASSERT_NE(status, nullptr) << c.status;
    EXPECT_EQ(status->color, theme.colors.accent);
    ASSERT_EQ(buttons.size(), 5u);
    // The first button flips the resolved state. The fourth opens the thread's first cell, (1,1).
    EXPECT_EQ(buttons[0].action,
              AnnotationCommand(annotation::SetCommentResolved{"t1", !c.resolved}));
    EXPECT_EQ(buttons[3].action, AnnotationCommand(annotation::Open{1, 1}));
    // The body is cut to 56 characters before eliding.
    for (const auto* t : texts()) {
      if (t->color == theme.colors.text_faint) {
        EXPECT_LE(t->text.size(), 56u);
      }
    }
  }
}

TEST(SettingsLabels, ByGroupAndValue) {
  struct Case {
    SettingsGroup group;
    std::uint8_t value;
    const char* label;
  };
  // A value with no option of its own, such as Currency 255, Date 9 or Clock 2, is labelled
  // "Default".
  for (const Case c :
       {Case{SettingsGroup::Currency, 255, "Default"}, Case{SettingsGroup::Currency, 1, "EUR"},
        Case{SettingsGroup::Date, 3, "Long"}, Case{SettingsGroup::Date, 9, "Default"},
        Case{SettingsGroup::Clock, 2, "Default"}, Case{SettingsGroup::Clock, 1, "12-hour"},
        Case{SettingsGroup::Clock, 0, "24-hour"}}) {
    EXPECT_EQ(settings_option_label(c.group, c.value), c.label);
  }
}

}  // namespace
}  // namespace quillo
