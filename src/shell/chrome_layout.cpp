// The shell's bands and what lies in them: toolbar buttons, the formula row and the sheet tabs.

#include "shell/chrome_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/layout_math.h"

namespace quillo {
namespace {

using shell_math::clamp_to;
using shell_math::clip_to;
using shell_math::length;

// Below this width a scaled-up display always folds the toolbar.
constexpr double kCollapseWidth = 720.0;
constexpr double kToolbarMinHeight = 44.0;
constexpr double kNameBoxMinWidth = 92.0;

// Height of toolbar buttons and sheet tabs.
double button_height(const UiMetrics& m, double scale) {
  return length(std::max(m.label_line_height + m.space_m, 32.0 * scale));
}

// A fit below 1 or one that is not finite counts as 1, so tab limits and the rename width only
// ever grow.
double usable_fit(const UiMetrics& m) {
  const double fit = fit_scale(m);
  return std::isfinite(fit) && fit >= 1.0 ? fit : 1.0;
}

// An inverted bounds rectangle collapses to zero size, because clamp_to and clip_to need ordered
// ranges.
Rect ordered(const Rect& r) {
  return {r.x0, r.y0, std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

}  // namespace

// Bands must come first: each later step reads its band from rects_ and clips to it.
void ChromeLayout::layout_toolbar(const ShellLayoutInput& input) {
  const double scale = shell_math::usable_scale(input.scale);
  bounds_ = ordered(bounds_);
  layout_bands(input, scale);
  layout_toolbar_buttons(input, scale);
  layout_formula_row(input);
  layout_tab_strip(input, scale);
  layout_open_popup(input);
}

void ChromeLayout::layout_bands(const ShellLayoutInput& input, double scale) {
  const UiMetrics& m = input.metrics;
  const Rect& b = bounds_;
  const double a = button_height(m, scale);
  // Each band takes what is left when the window is shorter than the bands want.
  const double t = clamp_to(b.y0 + length(std::max(m.space_m + a, kToolbarMinHeight)), b.y0, b.y1);
  const double f = clamp_to(
      t + length(std::max(m.body_line_height + m.space_s, 32.0 * scale)) + length(2.0 * m.space_xs),
      t, b.y1);
  const double tabs = clamp_to(b.y1 - length(a + m.space_xs + 2.0), f, b.y1);
  rects_.toolbar = {b.x0, b.y0, b.x1, t};
  rects_.formula_row = {b.x0, t, b.x1, f};
  rects_.grid = {b.x0, f, b.x1, tabs};
  rects_.tab_band = {b.x0, tabs, b.x1, b.y1};
}

void ChromeLayout::layout_toolbar_buttons(const ShellLayoutInput& input, double scale) {
  const UiMetrics& m = input.metrics;
  const Rect& band = rects_.toolbar;
  hits_.toolbar_buttons.clear();
  const double width = bounds_.width();
  const double needed = toolbar_label_width_fold(m);
  // A NaN width sum cannot be shown to fit, so it folds too.
  collapsed_ = (scale > 1.0 && width < kCollapseWidth) || !(needed <= width - 2.0 * m.space_s);

  const double a = button_height(m, scale);
  const double band_height = length(std::max(m.space_m + a, kToolbarMinHeight));
  // This is the same band height as layout_bands, so the buttons sit centred in the toolbar;
  // clipping cuts them when the window is shorter.
  const double y0 = bounds_.y0 + (band_height - a) / 2.0;
  double x = bounds_.x0 + length(m.space_s);
  // A menu button is measured with its suffix. x advances even when the button is clipped, so
  // buttons past the right edge become zero-width hits.
  auto place = [&](std::string_view label, ToolbarMenu menu, std::optional<MenuCode> command) {
    const double w =
        length(padded_text_width(m, label_with_suffix(label, menu != ToolbarMenu::None)));
    hits_.toolbar_buttons.push_back(
        {std::string(label), clip_to({x, y0, x + w, y0 + a}, band), command, 0, menu});
    x += w + length(m.space_s);
  };
  const auto buttons = toolbar_buttons();
  // Folding keeps the first two buttons and adds "More" after them.
  const std::size_t shown = collapsed_ ? 2 : buttons.size();
  for (std::size_t i = 0; i < shown; ++i)
    place(buttons[i].label, buttons[i].menu, buttons[i].command);
  if (collapsed_) place("More", ToolbarMenu::More, std::nullopt);
}

void ChromeLayout::layout_formula_row(const ShellLayoutInput& input) {
  const UiMetrics& m = input.metrics;
  const Rect& row = rects_.formula_row;
  const double s = length(m.space_s);
  const double top = row.y0 + length(m.space_xs);
  const double bottom = row.y1 - length(m.space_xs);
  const double box_x0 = row.x0 + s;
  const double box_x1 =
      box_x0 + length(std::max(m.name_box_sample_width + 2.0 * s, kNameBoxMinWidth));
  const double fx_x1 = box_x1 + length(m.fx_width + 2.0 * s);
  rects_.name_box = clip_to({box_x0, top, box_x1, bottom}, row);
  rects_.fx = clip_to({box_x1, top, fx_x1, bottom}, row);
  // The max keeps the formula text from being inverted when the name box and fx already reach the
  // row's right end.
  rects_.formula_text = clip_to({fx_x1, top, std::max(row.x1 - s, fx_x1), bottom}, row);
}

void ChromeLayout::layout_tab_strip(const ShellLayoutInput& input, double scale) {
  const UiMetrics& m = input.metrics;
  const Rect& band = rects_.tab_band;
  // Cleared every layout, so the scroll buttons stay empty whenever all tabs fit.
  hits_.sheet_tabs.clear();
  rects_.tabs_back = {};
  rects_.tabs_forward = {};
  const double a = button_height(m, scale);
  const double fit = usable_fit(m);
  const double xs = length(m.space_xs);
  const double y0 = band.y0 + xs;
  const double y1 = y0 + a;
  const double x0 = band.x0 + length(m.space_s);
  // Tab hits store sheet indexes as 32-bit values, so more sheets than that get no tab.
  const std::size_t count =
      std::min<std::size_t>(input.sheet_names.size(), std::numeric_limits<std::uint32_t>::max());
  std::vector<double> widths(count);
  double total = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    // Label width plus padding, clamped between 64 and 180 times fit; a NaN measure reads as 64
    // times fit.
    widths[i] = clamp_to(estimate_text_width(m, input.sheet_names[i]) + 2.0 * m.space_m, 64.0 * fit,
                         180.0 * fit);
    total += widths[i] + xs;
  }
  auto place = [&](std::size_t i, double x) {
    hits_.sheet_tabs.push_back(
        {clip_to({x, y0, x + widths[i], y1}, band), static_cast<std::uint32_t>(i)});
    return x + widths[i] + xs;
  };

  // Everything fits, including "+", so scrolling resets and the active sheet counts as shown.
  if (count == 0 || x0 + total + a <= band.x1 - length(m.space_s)) {
    first_tab_ = last_first_tab_ = 0;
    shown_active_ = input.active_sheet;
    double x = x0;
    for (std::size_t i = 0; i < count; ++i) x = place(i, x);
    rects_.plus = clip_to({x, y0, x + a, y1}, band);
    return;
  }

  // Too many tabs: a run of them, then the back and forward buttons and "+" at the right end.
  const double limit = band.x1 - length(m.space_s) - 3.0 * a - 3.0 * xs;
  const double room = limit - x0;
  // The furthest first tab: from there the last tabs just fit.
  last_first_tab_ = count - 1;
  // Walks back from the last tab while the tabs before it still fit. For example, with room 300,
  // ten tabs of 100 and gaps of 4, it stops at index 8, so two tabs show.
  for (double w = widths[count - 1] + xs;
       last_first_tab_ > 0 && w + widths[last_first_tab_ - 1] + xs <= room;) {
    w += widths[--last_first_tab_] + xs;
  }
  // Only a change of active sheet moves the run; otherwise the user's scroll position is kept.
  if (input.active_sheet < count && shown_active_ != input.active_sheet) {
    // A newly active tab is brought into view, at the end of the run when it lay beyond it.
    const std::size_t active = input.active_sheet;
    if (active < first_tab_) {
      first_tab_ = active;
    } else {
      double w = 0.0;
      std::size_t first = active + 1;
      while (first > first_tab_ && w + widths[first - 1] + xs <= room) w += widths[--first] + xs;
      // When the active tab alone is wider than the room, first stays at active + 1; the min
      // brings it back to active.
      first_tab_ = std::min(first, active);
    }
    shown_active_ = input.active_sheet;
  }
  // Keeps scrolling and earlier runs within range after sheets are removed or the window widens.
  first_tab_ = std::min(first_tab_, last_first_tab_);
  double x = x0;
  for (std::size_t i = first_tab_; i < count && x + widths[i] + xs <= limit; ++i) x = place(i, x);
  if (hits_.sheet_tabs.empty()) {
    // Not even one tab fits: the first of the run, cut short.
    hits_.sheet_tabs.push_back(
        {clip_to({x0, y0, std::max(x0, limit), y1}, band), static_cast<std::uint32_t>(first_tab_)});
  }
  // The buttons start one gap after limit. With the limit above, "+" ends exactly at the right
  // margin.
  const double right = limit + xs;
  rects_.tabs_back = clip_to({right, y0, right + a, y1}, band);
  rects_.tabs_forward = clip_to({right + a + xs, y0, right + 2.0 * a + xs, y1}, band);
  rects_.plus = clip_to({right + 2.0 * a + 2.0 * xs, y0, right + 3.0 * a + 2.0 * xs, y1}, band);
}

void ChromeLayout::scroll_tabs(int steps) {
  if (steps < 0) {
    // Negating through long long avoids overflow for the most negative int; the result stops at 0.
    const auto back = static_cast<std::size_t>(-static_cast<long long>(steps));
    first_tab_ = back >= first_tab_ ? 0 : first_tab_ - back;
  } else {
    first_tab_ = std::min(first_tab_ + static_cast<std::size_t>(steps), last_first_tab_);
  }
}

Rect ChromeLayout::tab_rename_rect(std::uint32_t sheet, const UiMetrics& metrics) const {
  // A sheet with no tab hit, such as one scrolled out of view, gets its editor over "+".
  Rect tab = rects_.plus;
  for (const auto& hit : hits_.sheet_tabs) {
    if (hit.sheet == sheet) {
      tab = hit.rect;
      break;
    }
  }
  const double fit = usable_fit(metrics);
  const double x1 =
      std::max(std::min(tab.x0 + 150.0 * fit, bounds_.x1 - length(metrics.space_s)), tab.x1);
  return clip_to({tab.x0, tab.y0, x1, tab.y1}, bounds_);
}

CardsAnchor ChromeLayout::cards_anchor(const GridTextMetrics& grid) const {
  const Rect& area = rects_.grid;
  const double header = std::max(grid.header_line_height + grid.header_padding, 28.0 * grid.scale);
  return {area.y0 + header, area.x1 - 16.0, area.y0, area.x1};
}

// With no stops the result is 0. A NaN x never compares less, so it also gives 0.
std::size_t ChromeLayout::formula_bar_caret_at(double x) const {
  const auto& stops = hits_.formula_caret_stops;
  std::size_t best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const double d = std::abs(stops[i] - x);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace quillo
