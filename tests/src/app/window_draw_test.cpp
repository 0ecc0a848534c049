// The whole window drawn through QuilloApp::paint: recorded texts and colour roles, the
// regions recorded for events, and pixel probes on the offscreen image.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

#include "app/menu_commands.h"
#include "app/status_summary.h"
#include "app_test_seam.h"
#include "grid/grid_editor.h"
#include "runtime/ui/chrome.h"
#include "runtime/ui/offscreen.h"
#include "window_harness.h"

namespace quillo {
namespace {

namespace ui = zarn::ui;
using testing::WindowHarness;
using ui::event::NamedKey;

std::vector<const ui::scene::TextCmd*> texts_named(const ui::scene::Scene& scene,
                                                   std::string_view text) {
  std::vector<const ui::scene::TextCmd*> out;
  for (const auto& c : scene.commands()) {
    const auto* t = std::get_if<ui::scene::TextCmd>(&c);
    if (t && t->text == text) out.push_back(t);
  }
  return out;
}

ui::offscreen::Rgba8 to8(const ui::Color& c) {
  auto b = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255.0)); };
  return {b(c.r), b(c.g), b(c.b), 255};
}

::testing::AssertionResult near(const ui::offscreen::Rgba8& got, const ui::Color& want) {
  const auto w = to8(want);
  const int d = std::abs(got.r - w.r) + std::abs(got.g - w.g) + std::abs(got.b - w.b);
  if (d <= 6) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") vs (" << int(w.r)
         << "," << int(w.g) << "," << int(w.b) << ")";
}

TEST(WindowDraw, BandsInTheirRolesOnTheImage) {
  WindowHarness h;
  h.click(WindowHarness::centre(h.hits().toolbar_buttons.front().rect));  // opens File
  const auto image = ui::offscreen::OffscreenRenderer(1280, 800).render(h.scene);
  ASSERT_TRUE(image) << image.error();
  const auto& c = h.theme.colors;
  const Rect& toolbar = h.rects().toolbar;
  const Rect& file = h.hits().toolbar_buttons.front().rect;
  const Rect& tabs = h.rects().tab_band;
  const auto px = [&](double x, double y) {
    return image->pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  };
  EXPECT_TRUE(near(px(toolbar.x1 - 5, toolbar.y0 + 3), c.panel));
  EXPECT_TRUE(near(px(file.x0 + 3, file.center().y), c.accent)) << "the open menu's button";
  EXPECT_TRUE(near(px(h.rects().formula_row.x1 - 2, h.rects().formula_row.center().y), c.surface));
  EXPECT_TRUE(near(px(tabs.x1 - 5, tabs.y1 - 3), c.panel));
  EXPECT_TRUE(near(px(toolbar.center().x, toolbar.y1 - 0.5), ui::tokens::edge_color(c.panel)));
}

TEST(WindowDraw, TextsInTheirColourRoles) {
  WindowHarness h({"Alpha", "Beta"});
  const auto& c = h.theme.colors;
  const auto alpha = texts_named(h.scene, "Alpha");
  const auto beta = texts_named(h.scene, "Beta");
  ASSERT_EQ(alpha.size(), 1u);
  ASSERT_EQ(beta.size(), 1u);
  EXPECT_EQ(alpha[0]->color, c.text);  // the active tab
  EXPECT_EQ(beta[0]->color, c.text_muted);
  // Tab labels sit inside their tabs, centred.
  const Rect tab = h.hits().sheet_tabs[1].rect;
  EXPECT_GT(beta[0]->transform.e, tab.x0);
  EXPECT_LT(beta[0]->transform.e, tab.center().x);

  // The closed name box shows the selection; "fx" is muted.
  ASSERT_EQ(texts_named(h.scene, "A1").size(), 1u);
  EXPECT_EQ(texts_named(h.scene, "A1")[0]->color, c.text);
  ASSERT_EQ(texts_named(h.scene, "fx").size(), 1u);
  EXPECT_EQ(texts_named(h.scene, "fx")[0]->color, c.text_muted);
  ASSERT_EQ(texts_named(h.scene, "File ▾").size(), 1u);
  EXPECT_EQ(texts_named(h.scene, "File ▾")[0]->color, c.text);
}

TEST(WindowDraw, FormatMenuMarksTheActiveFormatAndSettingsShowDefaults) {
  WindowHarness h;
  h.click(WindowHarness::centre(h.hits().toolbar_buttons[1].rect));  // Format
  ASSERT_EQ(h.app.popups().open_menu(), ToolbarMenu::Format);
  const auto tier = ui::chrome::shell::selection_tier(h.theme, true, false);
  int selected = 0;
  for (const auto& cmd : h.scene.commands()) {
    const auto* f = std::get_if<ui::scene::FillCmd>(&cmd);
    if (f && f->color == tier.fill && std::holds_alternative<ui::RoundedRect>(f->shape)) {
      ++selected;
      // The General row (the active cell's kind) is the first item.
      EXPECT_EQ(std::get<ui::RoundedRect>(f->shape).rect.y0, h.hits().menu_items[0].rect.y0 + 2);
    }
  }
  EXPECT_EQ(selected, 1);

  h.key(NamedKey::Escape);
  h.app.run(h.doc(), run_menu_command, MenuCommand{MenuCode::DocumentSettings, 0});
  h.frame();
  const auto defaults = texts_named(h.scene, "Default");
  ASSERT_EQ(defaults.size(), 3u);
  for (const auto* t : defaults) EXPECT_EQ(t->color, ui::tokens::text_on_accent(h.theme));
  ASSERT_EQ(texts_named(h.scene, "Applies to this workbook. Active cell: General").size(), 1u);
}

TEST(WindowDraw, CaretStopsFollowTheFormulaText) {
  WindowHarness h;
  h.click(h.cell(0, 0));
  h.type("=A1+");
  const auto& stops = h.hits().formula_caret_stops;
  ASSERT_EQ(stops.size(), 5u);
  EXPECT_DOUBLE_EQ(stops[0], h.rects().formula_text.x0 + h.app.metrics().space_s);
  for (std::size_t i = 1; i < stops.size(); ++i) EXPECT_GT(stops[i], stops[i - 1]);

  // A press on the formula text puts the caret at the nearest stop.
  h.press({stops[2] + 0.4, h.rects().formula_text.center().y});
  h.release({stops[2] + 0.4, h.rects().formula_text.center().y});
  EXPECT_EQ(editor_cursor_char_index(h.app.grid()), 2u);
  h.chr("B");
  EXPECT_EQ(h.app.grid().editor()->text(), "=AB1+");
}

// A long active cell, a formula or a text: the formula bar lays out and measures only what fits
// in it, up to its edge.
TEST(WindowDraw, ALongActiveCellIsLaidOutOnlyAsFarAsTheFormulaBarShows) {
  std::string formula = "=1";
  while (formula.size() < 24 * 1024) formula += "+1";
  for (const std::string& input : {formula, std::string(24 * 1024, 'x')}) {
    SCOPED_TRACE(input.substr(0, 2));
    WindowHarness h;
    h.dispatch(new_set_cell_action(0, h.app.projection().projected_sheet_id_at(0), 0, 0, input,
                                   std::nullopt));
    h.app.refresh_after_change(h.doc());
    h.frame();
    const Rect box = h.rects().formula_text;
    std::size_t longest = 0;
    for (const auto& c : h.scene.commands()) {
      if (const auto* t = std::get_if<ui::scene::TextCmd>(&c)) {
        longest = std::max(longest, t->text.size());
      }
    }
    EXPECT_LT(longest, 1000u) << "no text in the window is laid out past what can show";
    const auto& stops = h.hits().formula_caret_stops;
    ASSERT_GE(stops.size(), 2u);
    EXPECT_LT(stops.size(), 1000u);
    EXPECT_GT(stops.back(), box.x1 - h.app.metrics().space_s) << "stops reach the box's edge";
  }
}

TEST(WindowDraw, ScrimWhileLoadingAndThePaletteCentred) {
  WindowHarness h;
  EXPECT_TRUE(texts_named(h.scene, "Opening workbook…").empty());
  h.app.set_loading(true);
  h.frame();
  ASSERT_EQ(texts_named(h.scene, "Opening workbook…").size(), 1u);
  h.app.set_loading(false);

  h.chr("k", testing::kControl);
  ASSERT_TRUE(h.app.palette().is_open());
  const Rect r = h.app.palette().rect();
  EXPECT_NEAR(r.center().x, 640.0, 1e-9);
  EXPECT_DOUBLE_EQ(r.y0, 96.0);
}

TEST(WindowDraw, StatusPillFadesUnlessMotionIsReduced) {
  for (const bool reduced : {false, true}) {
    WindowHarness h;
    h.widget().set_reduced_motion(reduced);
    QuilloAppTestSeam::status_line(h.app).show("Hello");
    update_status_summary(QuilloAppTestSeam::status_line(h.app), h.app.grid(), h.app.projection(),
                          ui::clock::now());
    h.frame();
    const auto alpha_of_pill = [&]() -> std::optional<double> {
      for (const auto& cmd : h.scene.commands()) {
        if (const auto* p = std::get_if<ui::scene::PushLayerCmd>(&cmd)) {
          // The pill's layer reaches 12 past its right end and 14 below it (24 above the grid's
          // end).
          const auto* clip = std::get_if<Rect>(&p->clip);
          if (clip && clip->x1 == 1280.0 && clip->y1 == h.rects().grid.y1 - 10.0) return p->alpha;
        }
      }
      return std::nullopt;
    };
    ASSERT_TRUE(alpha_of_pill()) << reduced;
    EXPECT_DOUBLE_EQ(*alpha_of_pill(), 1.0);
    h.clock.advance(std::chrono::milliseconds(1900 + 125));
    h.frame();
    if (reduced) {
      ASSERT_TRUE(alpha_of_pill());
      EXPECT_DOUBLE_EQ(*alpha_of_pill(), 1.0);
    } else {
      ASSERT_TRUE(alpha_of_pill());
      EXPECT_LT(*alpha_of_pill(), 1.0);
    }
    h.clock.advance(std::chrono::seconds(2));
    h.frame();
    EXPECT_FALSE(alpha_of_pill()) << reduced;
  }
}

// A held pill looks the same on every frame: a frame is due for new text and for the fade,
// not for the seconds in between (each would draw the whole window again).
TEST(WindowDraw, AHeldPillNeedsNoFrameUntilNewTextOrItsFade) {
  WindowHarness h;
  StatusLine& status = QuilloAppTestSeam::status_line(h.app);
  const auto poke = [&](std::string text) {
    status.show(std::move(text));
    update_status_summary(status, h.app.grid(), h.app.projection(), ui::clock::now());
  };
  poke("Hello");
  EXPECT_TRUE(h.widget().needs_frame(ui::clock::now()));
  h.frame();
  EXPECT_FALSE(h.widget().needs_frame(ui::clock::now()));
  h.clock.advance(std::chrono::seconds(1));
  EXPECT_FALSE(h.widget().needs_frame(ui::clock::now()));
  poke("Hello again");
  EXPECT_TRUE(h.widget().needs_frame(ui::clock::now()));
  h.frame();
  EXPECT_FALSE(h.widget().needs_frame(ui::clock::now()));
  h.clock.advance(kStatusDisplayTime + std::chrono::milliseconds(100));
  EXPECT_TRUE(h.widget().needs_frame(ui::clock::now()));
}

// The last frame drawn during the fade still shows a faint pill: once the fade has ended one
// more frame is due to take it off the screen, then none.
TEST(WindowDraw, AFrameIsDueOnceThePillHasGone) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    WindowHarness h;
    h.widget().set_reduced_motion(reduced);
    QuilloAppTestSeam::status_line(h.app).show("Hello");
    update_status_summary(QuilloAppTestSeam::status_line(h.app), h.app.grid(), h.app.projection(),
                          ui::clock::now());
    h.frame();
    h.clock.advance(std::chrono::milliseconds(1900 + 200));
    h.frame();  // the fade's last frame, or the pill at full strength
    h.clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(h.widget().needs_frame(ui::clock::now()));
    h.frame();
    EXPECT_FALSE(h.widget().needs_frame(ui::clock::now()));
    h.clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(h.widget().needs_frame(ui::clock::now()));
  }
}

// A frame that only the pill asked for changes only the pill: the damage names the pill's
// rectangle (this frame's and the last one's, so that a pill that shrank or went is wiped), and
// no pixel outside it differs. A redraw still names the whole window.
TEST(WindowDraw, APillOnlyFrameDamagesOnlyThePillsRectangle) {
  WindowHarness h;
  StatusLine& status = QuilloAppTestSeam::status_line(h.app);
  const auto damage = [&] {
    std::vector<Rect> out;
    h.widget().damage_rects(out);
    return out;
  };
  h.widget().clear_redraw_flags();
  status.show("Hello");
  update_status_summary(status, h.app.grid(), h.app.projection(), ui::clock::now());
  h.frame();
  std::optional<Rect> pill;
  for (const auto& cmd : h.scene.commands()) {
    // The pill's layer reaches 12 past its right end, to the window's edge.
    const auto* layer = std::get_if<ui::scene::PushLayerCmd>(&cmd);
    const auto* clip = layer ? std::get_if<Rect>(&layer->clip) : nullptr;
    if (clip && clip->x1 == 1280.0) pill = *clip;
  }
  ASSERT_TRUE(pill);
  EXPECT_EQ(damage(), std::vector<Rect>{*pill});

  const ui::offscreen::OffscreenRenderer renderer(1280, 800);
  const auto shown = renderer.render(h.scene);
  ASSERT_TRUE(shown);
  const auto changed_only_within = [&](const ui::offscreen::Image& before,
                                       const ui::offscreen::Image& after, const Rect& area) {
    int outside = 0, inside = 0;
    for (std::uint32_t y = 0; y < 800; ++y) {
      for (std::uint32_t x = 0; x < 1280; ++x) {
        const auto a = before.pixel(x, y), b = after.pixel(x, y);
        if (a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) continue;
        (area.contains({x + 0.5, y + 0.5}) ? inside : outside) += 1;
      }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
  };

  h.clock.advance(kStatusDisplayTime + std::chrono::milliseconds(125));
  ASSERT_TRUE(h.widget().needs_frame(ui::clock::now()));
  ASSERT_FALSE(h.widget().needs_redraw());
  h.frame();
  EXPECT_EQ(damage(), (std::vector<Rect>{*pill, *pill}));
  const auto fading = renderer.render(h.scene);
  ASSERT_TRUE(fading);
  changed_only_within(*shown, *fading, *pill);

  h.clock.advance(std::chrono::seconds(1));
  h.frame();
  EXPECT_EQ(damage(), std::vector<Rect>{*pill});  // where the faint pill was
  const auto gone = renderer.render(h.scene);
  ASSERT_TRUE(gone);
  changed_only_within(*fading, *gone, *pill);

  h.grid().request_redraw();
  EXPECT_EQ(damage(), std::vector<Rect>{h.widget().bounds()});
}

// The name box shows the selection's name inside its own card: a long one is cut at the box's
// edge instead of running over the formula row beside it.
TEST(WindowDraw, LongSelectionNameStaysInsideTheNameBox) {
  WindowHarness h;
  h.grid().select_cell_range(0, 1048569, 16383, 1048575);
  h.frame();
  ASSERT_EQ(h.selection(), "A1048570:XFD1048576");
  const auto image = ui::offscreen::OffscreenRenderer(1280, 800).render(h.scene);
  ASSERT_TRUE(image) << image.error();
  // The "fx" label sits in the middle of its box, right of the name box; its left edge is
  // bare ground.
  const Rect& box = h.rects().name_box;
  const Rect& fx = h.rects().fx;
  ASSERT_EQ(box.x1, fx.x0);
  for (double x = fx.x0 + 1.0; x < fx.x0 + 5.0; x += 1.0) {
    for (double y = box.y0 + 2.0; y < box.y1 - 2.0; y += 1.0) {
      const auto got = image->pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      ASSERT_TRUE(near(got, h.theme.colors.surface)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace quillo
