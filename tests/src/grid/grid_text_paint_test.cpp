// Cell texts, formula texts and the width fitting, checked on the recorded scene where exact
// positions and colours matter more than pixels.

#include <gtest/gtest.h>

#include "grid/cell_text_paint.h"
#include "grid/column_fit.h"
#include "grid/formula_text_paint.h"
#include "grid/grid_editor.h"
#include "grid/reference_colors.h"
#include "runtime/text/utf8.h"
#include "paint_fixture.h"

namespace quillo {

namespace utf8 = zarn::utf8;
namespace {

namespace scene = zarn::ui::scene;
using testing::GridPaint;
using zarn::ui::Affine;
using zarn::ui::Color;

std::vector<scene::TextCmd> texts_of(const scene::Scene& s) {
  std::vector<scene::TextCmd> out;
  for (const auto& command : s.commands()) {
    if (const auto* text = std::get_if<scene::TextCmd>(&command)) out.push_back(*text);
  }
  return out;
}

TEST(ReferenceColors, SevenColoursRepeatAndEqualTextsShareOne) {
  EXPECT_EQ(reference_color(0), Color::rgb8(84, 155, 245));
  EXPECT_EQ(reference_color(3), Color::rgb8(177, 108, 240));
  EXPECT_EQ(reference_color(6), Color::rgb8(226, 99, 176));
  EXPECT_EQ(reference_color(7), reference_color(0));
  EXPECT_EQ(reference_color(15), reference_color(1));

  const auto refs = find_formula_references("A1+B2+$A$1+SUM(B2:C3)+c3:b2+D4");
  EXPECT_EQ(distinct_strings(refs), (std::vector<std::size_t>{0, 1, 0, 2, 2, 3}));
  EXPECT_TRUE(distinct_strings({}).empty());
}

TEST_F(GridPaint, CellTextIsInsetAlignedAndClippedInsideItsBox) {
  const CellTextStyle style{colors().error, 14.0f};
  const Rect box{100.0, 50.0, 200.0, 76.0};
  const double width = renderer.measure_width("123", 14.0f);

  paint_cell_text(grid, scene, Affine::identity(), renderer, "123", style, box, true, 17.5);
  ASSERT_EQ(scene.commands().size(), 3u);
  const auto& layer = std::get<scene::PushLayerCmd>(scene.commands()[0]);
  EXPECT_EQ(std::get<zarn::ui::Rect>(layer.clip), (Rect{101.0, 50.0, 199.0, 76.0}));
  EXPECT_DOUBLE_EQ(layer.alpha, 1.0);
  auto text = std::get<scene::TextCmd>(scene.commands()[1]);
  EXPECT_DOUBLE_EQ(text.transform.e, 200.0 - 6.0 - width);
  EXPECT_DOUBLE_EQ(text.transform.f, 50.0 + (26.0 - 17.5) / 2.0);
  EXPECT_EQ(text.color, colors().error);
  EXPECT_FLOAT_EQ(text.font.size, 14.0f);
  EXPECT_TRUE(std::holds_alternative<scene::PopLayerCmd>(scene.commands()[2]));

  // Left-aligned text is inset by 6 pixels times the zoom; the right inset is not scaled.
  grid.geometry().set_zoom(2.0);
  scene.reset();
  paint_cell_text(grid, scene, Affine::translate(5, 7), renderer, "123", style, box, false, 17.5);
  text = std::get<scene::TextCmd>(scene.commands()[1]);
  EXPECT_DOUBLE_EQ(text.transform.e, 5.0 + 112.0);
  EXPECT_DOUBLE_EQ(text.transform.f, 7.0 + 54.25);

  // A box whose inner clip is 2 pixels wide or less shows nothing.
  scene.reset();
  paint_cell_text(grid, scene, Affine::identity(), renderer, "123", style,
                  Rect{100.0, 50.0, 104.0, 76.0}, false, 17.5);
  EXPECT_TRUE(scene.empty());
  paint_cell_text(grid, scene, Affine::identity(), renderer, "123", style,
                  Rect{100.0, 50.0, 104.5, 76.0}, false, 17.5);
  EXPECT_FALSE(scene.empty());
}

// A cell may hold a formula of tens of kilobytes; only what can show in its box is laid out,
// the start of left-aligned text and the end of right-aligned text, cut at a character.
TEST_F(GridPaint, CellTextLaysOutOnlyWhatCanShow) {
  const CellTextStyle style{colors().text, 14.0f};
  const Rect box{100.0, 50.0, 208.0, 76.0};
  std::string long_text = "=SUM(";
  while (long_text.size() < 27'000) long_text += "é1+A1+";
  long_text += ")";
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right);
    scene.reset();
    paint_cell_text(grid, scene, Affine::identity(), renderer, long_text, style, box, right, 17.5);
    ASSERT_EQ(scene.commands().size(), 3u);
    const auto& text = std::get<scene::TextCmd>(scene.commands()[1]);
    EXPECT_LT(text.text.size(), 200u);
    // The part drawn fills the box: every visible pixel shows the same glyphs as the whole.
    EXPECT_GT(renderer.measure_width(text.text, 14.0f), box.width());
    EXPECT_TRUE(utf8::is_valid(text.text));
    if (right) {
      EXPECT_TRUE(long_text.ends_with(text.text));
      EXPECT_DOUBLE_EQ(text.transform.e, box.x1 - 6.0 - renderer.measure_width(text.text, 14.0f));
    } else {
      EXPECT_TRUE(long_text.starts_with(text.text));
    }
  }
  // Short text is drawn whole.
  scene.reset();
  paint_cell_text(grid, scene, Affine::identity(), renderer, "iiiiiiiiiiiiiiiiiiiiiiiiii", style,
                  box, false, 17.5);
  EXPECT_EQ(std::get<scene::TextCmd>(scene.commands()[1]).text, "iiiiiiiiiiiiiiiiiiiiiiiiii");
}

TEST_F(GridPaint, FormulaTextColoursReferencesAndFindsTheCaret) {
  const Color ink = colors().text;
  const double x = draw_formula_text(scene, Affine::identity(), renderer, "=A1+B2+$a$1", ink, true,
                                     4, 14.0f, 10.0, 20.0);
  const auto texts = texts_of(scene);
  ASSERT_EQ(texts.size(), 6u);
  const std::vector<std::pair<std::string, Color>> expected = {
      {"=", ink}, {"A1", reference_color(0)},  {"+", ink}, {"B2", reference_color(1)},
      {"+", ink}, {"$a$1", reference_color(0)}};
  double left = 10.0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].text, expected[i].first);
    EXPECT_EQ(texts[i].color, expected[i].second);
    EXPECT_DOUBLE_EQ(texts[i].transform.e, left);
    EXPECT_DOUBLE_EQ(texts[i].transform.f, 20.0);
    left += renderer.measure_width(texts[i].text, 14.0f);
  }
  // The caret after "=A1+" lies where the segment "+" starts plus its one character.
  EXPECT_DOUBLE_EQ(x, 10.0 + renderer.measure_width("=", 14.0f) +
                          renderer.measure_width("A1", 14.0f) + renderer.measure_width("+", 14.0f));

  struct Case {
    std::string text;
    std::size_t caret;
    bool caret_on;
    double expected;
  };
  const double ab = renderer.measure_width("ab", 14.0f);
  for (const Case& k :
       {Case{"abc", 2, true, 10.0 + ab}, Case{"abc", 2, false, 10.0}, Case{"abc", 9, true, 10.0},
        Case{"", 0, true, 10.0}, Case{"=", 1, true, 10.0 + renderer.measure_width("=", 14.0f)}}) {
    SCOPED_TRACE(k.text);
    scene.reset();
    EXPECT_DOUBLE_EQ(draw_formula_text(scene, Affine::identity(), renderer, k.text, ink, k.caret_on,
                                       k.caret, 14.0f, 10.0, 0.0),
                     k.expected);
    EXPECT_EQ(texts_of(scene).size(), k.text.empty() ? 0u : 1u);
  }
}

TEST_F(GridPaint, ColumnWidthsFitTheirWidestTextBetweenOneAndThreeDefaults) {
  const std::string medium = "A medium-length label";
  const double medium_width = renderer.measure_width(medium, 14.0f) + 12.0;
  ASSERT_GT(medium_width, 108.0);
  ASSERT_LT(medium_width, 324.0);
  put(0, 0, CellValue::text("abc"));  // measures about 30: stays at the default
  put(1, 0, CellValue::text(std::string(80, 'W')), std::string(80, 'W'));
  put(2, 0, CellValue::text(medium), medium);
  put(2, 1, CellValue::text("short"), "short");
  put(3, 0, CellValue::text(std::string(80, 'W')));  // has a user width
  put(4, 0, CellValue::number(1), "=" + std::string(60, 'W'));
  install();
  GridGeometry& geometry = grid.geometry();
  geometry.set_user_column_width(3, 50.0);
  ASSERT_TRUE(geometry.layout_dirty());
  fit_column_widths(grid, renderer);

  const auto& measured = geometry.measured_column_widths();
  EXPECT_FALSE(geometry.layout_dirty());
  EXPECT_FALSE(measured.contains(0));
  EXPECT_DOUBLE_EQ(measured.at(1), 324.0);
  EXPECT_DOUBLE_EQ(measured.at(2), medium_width);
  EXPECT_FALSE(measured.contains(3));
  EXPECT_FALSE(measured.contains(4));  // its value shows as "1"
  EXPECT_DOUBLE_EQ(geometry.column_offset(4), 108.0 + 324.0 + medium_width + 50.0);

  // Formula view fits the raw inputs; zoom scales the padding and both bounds.
  grid.set_formula_view(true);
  geometry.set_zoom(2.0);
  paint();
  EXPECT_FALSE(geometry.layout_dirty());
  EXPECT_DOUBLE_EQ(measured.at(1), 648.0);
  EXPECT_FALSE(measured.contains(0));  // no raw input at all
  EXPECT_FALSE(measured.contains(2));  // fits within 216
  EXPECT_DOUBLE_EQ(measured.at(4), 648.0);

  // A clean layout is not fitted again.
  geometry.set_measured_column_widths({});
  paint();
  EXPECT_TRUE(measured.empty());
}

TEST_F(GridPaint, EditorGrowsOverEmptyNeighboursAndStopsAtContent) {
  const std::string text = "Quarterly figures";
  const double needed = renderer.measure_width(text, 14.0f) + 20.0;
  ASSERT_GT(needed, 108.0);
  ASSERT_LE(needed, 216.0);
  begin_edit(grid, text);  // on A1
  paint();
  // The box spans A1:B1, (56, 28, 272, 54): its 2-pixel outline at x 271, its ground over the
  // grid line at 164 (above the text line).
  EXPECT_TRUE(shows(271, 40, colors().accent));
  EXPECT_TRUE(shows(164, 30, colors().surface));

  put(1, 0, CellValue::text("x"));
  install();
  paint();
  EXPECT_TRUE(shows(163, 40, colors().accent));
  EXPECT_TRUE(shows(271, 40, colors().surface));
}

TEST_F(GridPaint, EditorIsClippedToTheCellAreaAndShowsSelectionAndCaret) {
  put(4, 0, CellValue::number(777), "=A1");
  install();
  grid.select_cell(4, 0);  // E1 spans 488 .. 596, past the cell area's edge at 584
  grid.geometry().set_scroll(0.0, grid.geometry().scroll_y());
  begin_edit(grid);  // its raw input
  paint();
  EXPECT_TRUE(shows(583, 40, colors().accent));
  EXPECT_TRUE(shows(584, 40, colors().panel));
  EXPECT_TRUE(shows(500, 33, colors().surface));
  // The caret stands after the text, 4 pixels inside the box's top and bottom.
  const double text_x = 488.0 + 6.0;
  const double caret = text_x + renderer.measure_width("=A1", 14.0f);
  const scene::StrokeCmd* caret_stroke = nullptr;
  for (const auto& command : scene.commands()) {
    if (const auto* s = std::get_if<scene::StrokeCmd>(&command)) caret_stroke = s;
  }
  ASSERT_NE(caret_stroke, nullptr);
  EXPECT_EQ(std::get<zarn::ui::Line>(caret_stroke->shape),
            (zarn::ui::Line{{caret, 32.0}, {caret, 50.0}}));
  EXPECT_DOUBLE_EQ(caret_stroke->style.width, 1.5);
  // The reference inside the editor text takes the first reference colour, and the edited
  // cell's own value is not painted beneath the editor.
  bool coloured = false;
  for (const auto& t : texts_of(scene)) {
    coloured |= t.text == "A1" && t.color == reference_color(0);
    EXPECT_NE(t.text, "777");
  }
  EXPECT_TRUE(coloured);

  editor_select_all(grid);
  paint();
  EXPECT_TRUE(shows(500, 33, testing::over(colors().surface, colors().accent.multiply_alpha(0.3))));
}

}  // namespace
}  // namespace quillo
