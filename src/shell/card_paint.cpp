// The annotation cards over the grid: up to three chart cards and the first comment's card,
// each recording its buttons for the next press.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "model/cell_address.h"
#include "runtime/text/utf8.h"
#include "shell/window_paint.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace ui = zarn::ui;

namespace {

// Height of every button row and of every button rectangle recorded here; the chart title row and
// the resolve toggle are also sized from it.
constexpr double kButtonBand = 44.0;
constexpr double kPlotHeight = 74.0;
constexpr double kTitleTop = 22.0;
constexpr std::size_t kBodyChars = 56;

// Height of the chart card's title row.
double chart_title_row(const UiMetrics& m) {
  return std::max(
      m.label_line_height + 21.0 + m.space_xs - (kButtonBand - m.small_line_height) / 2.0, 26.0);
}

// Vertical steps of the comment card: r1 runs from header to body, r2 from body to the status
// line, and r3 from the status line to the button row. Each has a floor so that tiny metrics still
// separate the lines.
struct CommentRows {
  double r1, r2, r3;
};
CommentRows comment_rows(const UiMetrics& m) {
  return {std::max(m.label_line_height + m.space_s, 26.0),
          std::max(m.label_line_height + m.space_l, 36.0),
          std::max(m.small_line_height + m.space_m, 28.0)};
}

// Equal slots across the inner width of a card, each a button with its label centred.
template <std::size_t N>
void paint_buttons(const PaintKit& kit, double x0, double x1, double y0,
                   const std::array<std::string_view, N>& labels,
                   std::array<AnnotationCommand, N> commands, std::vector<CardButtonHit>& out) {
  // Every slot has the same width whatever its label's length, so three buttons across 240 pixels
  // take 80 each; labels are not elided.
  const double slot = (x1 - x0) / static_cast<double>(N);
  for (std::size_t i = 0; i < N; ++i) {
    const Rect r{x0 + slot * static_cast<double>(i), y0, x0 + slot * static_cast<double>(i + 1),
                 y0 + kButtonBand};
    kit.centred_text(labels[i], kit.small(), kit.colors().accent, r, kit.metrics.small_line_height);
    // The whole slot is recorded as the hit area, not just the label, so a press anywhere in the
    // band segment counts.
    out.push_back({std::move(commands[i]), r});
  }
}

void paint_plot(const PaintKit& kit, const Rect& p, ChartKind kind,
                const std::vector<double>& numbers) {
  const auto& c = kit.colors();
  // With no numbers the card shows a vertically centred hint in place of a plot, and nothing else
  // is drawn.
  if (numbers.empty()) {
    kit.text("Select numeric cells to plot", kit.label(), c.text_faint, p.x0,
             middle_y(p.y0, p.height(), kit.metrics.label_line_height));
    return;
  }
  // fraction maps the minimum to 0 and the maximum to 1. The span's floor of 1 keeps flat data
  // from dividing by zero, and it also compresses small ranges: values 0.2 to 0.7 use span 1, so
  // the top value reaches only half the height. Values 2, 4, 6 give span 4, so 4 sits at 0.5.
  const auto [lo, hi] = std::minmax_element(numbers.begin(), numbers.end());
  const double min = *lo;
  // Non-finite spans (numbers near the double's limits) fall back to 1 like flat data.
  double span = std::max(std::abs(*hi - min), 1.0);
  if (!std::isfinite(span)) span = 1.0;
  const double n = static_cast<double>(numbers.size());
  auto fraction = [&](double v) { return (v - min) / span; };
  if (kind == ChartKind::Line) {
    // The first point lies on the left edge and the last on the right edge. With one value, no
    // segment is drawn.
    const double step = numbers.size() > 1 ? p.width() / (n - 1.0) : 0.0;
    for (std::size_t i = 1; i < numbers.size(); ++i) {
      const ui::Point a{p.x0 + static_cast<double>(i - 1) * step,
                        p.y1 - fraction(numbers[i - 1]) * p.height()};
      const ui::Point b{p.x0 + static_cast<double>(i) * step,
                        p.y1 - fraction(numbers[i]) * p.height()};
      kit.stroke(2.0, ui::Line{a, b}, c.accent);
    }
    return;
  }
  // Each bar gets an equal share of the width, less 2 pixels on each side. The 2-pixel minimum
  // height keeps the smallest value visible.
  const double w = p.width() / n;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const double x = p.x0 + static_cast<double>(i) * w;
    const double h = std::max(fraction(numbers[i]) * p.height(), 2.0);
    kit.fill(Rect{x + 2.0, p.y1 - h, x + w - 2.0, p.y1}, c.accent);
  }
}

// A one-cell anchor shows one address. Otherwise both corners are joined by a colon in the order
// the thread stores them.
std::string anchor_text(const CommentThread& t) {
  if (t.c0 == t.c1 && t.r0 == t.r1) return format_cell_address(t.c0, t.r0);
  return fmt::format("{}:{}", format_cell_address(t.c0, t.r0), format_cell_address(t.c1, t.r1));
}

}  // namespace

// Must match the stacking in paint_chart_cards: title row, buttons, gap, plot, gap.
double chart_card_height(const UiMetrics& m) {
  return chart_title_row(m) + kButtonBand + m.space_l + kPlotHeight + m.space_l;
}

double comment_card_height(const UiMetrics& m) {
  const CommentRows rows = comment_rows(m);
  // The trailing kTitleTop is padding below the button row.
  return rows.r1 + kTitleTop + rows.r2 + rows.r3 + kButtonBand + kTitleTop;
}

void paint_chart_cards(const PaintKit& kit, const Rect& grid_area, const CardsAnchor& anchor,
                       std::span<const ChartRecord> charts,
                       std::span<const std::vector<double>> numbers,
                       std::vector<CardButtonHit>& buttons) {
  const UiMetrics& m = kit.metrics;
  const auto& c = kit.colors();
  const double a = chart_title_row(m);
  const double h = chart_card_height(m);
  const double x1 = anchor.right - m.space_m;
  // The card's right edge sits space_m left of the anchor. Its width follows the grid's width,
  // held between 180 and 300.
  const double x0 = x1 - std::clamp(grid_area.width(), 180.0, 300.0);
  // Charts without a matching numbers entry are not drawn, and kMaxChartCards caps the stack.
  const std::size_t count = std::min({charts.size(), numbers.size(), kMaxChartCards});
  for (std::size_t k = 0; k < count; ++k) {
    const ChartRecord& chart = charts[k];
    const double y0 = anchor.top + m.space_m + static_cast<double>(k) * (h + m.space_m);
    // The first card that would cross the grid's bottom ends the loop. Later cards are not drawn
    // and none of their buttons are recorded.
    if (y0 + h > grid_area.y1) break;
    const Rect card{x0, y0, x1, y0 + h};
    kit.card(card, c.panel, kit.theme.radius.medium);
    const auto title_style = kit.label();
    kit.text(kit.renderer.elide_to_width(chart.title, title_style, card.width() - 2.0 * m.space_m),
             title_style, c.text, x0 + m.space_m, y0 + 21.0);
    paint_buttons<3>(kit, x0 + m.space_m, x1 - m.space_m, y0 + a, {"Open", "Edit", "Delete"},
                     {annotation::Open{chart.c0, chart.r0}, annotation::EditChart{chart.id},
                      annotation::DeleteChart{chart.id}},
                     buttons);
    // numbers[k] belongs to charts[k] by index; the plot sits space_l below the buttons.
    const double plot_y0 = y0 + a + kButtonBand + m.space_l;
    const Rect plot{x0 + m.space_m, plot_y0, x1 - m.space_m, plot_y0 + kPlotHeight};
    paint_plot(kit, plot, chart.kind, numbers[k]);
  }
}

void paint_comment_card(const PaintKit& kit, const Rect& grid_area, const CardsAnchor& anchor,
                        double row_header_width, const CommentThread& thread,
                        std::vector<CardButtonHit>& buttons) {
  const UiMetrics& m = kit.metrics;
  const auto& c = kit.colors();
  const CommentRows rows = comment_rows(m);
  // The comment card sits at the grid's left, after the row headers, with its top level with the
  // first chart card.
  const double x0 = grid_area.x0 + row_header_width + m.space_m;
  const double x1 = x0 + std::clamp(grid_area.width(), 200.0, 310.0);
  const double y0 = anchor.top + m.space_m;
  const Rect card{x0, y0, x1, y0 + comment_card_height(m)};
  kit.card(card, c.panel, kit.theme.radius.medium);

  const double inner = card.width() - 2.0 * m.space_m;
  const double tx = x0 + m.space_m;
  const auto label = kit.label();
  const std::string header = fmt::format("{} · {}{}", anchor_text(thread), thread.author,
                                         thread.resolved ? " · Resolved" : "");
  kit.text(kit.renderer.elide_to_width(header, label, inner), label, c.text, tx, y0 + kTitleTop);
  // The body is cut to 56 characters rather than bytes, so the cut never splits a UTF-8 sequence;
  // it is then elided to the inner width.
  const std::string_view body = utf8::substr(thread.body, 0, kBodyChars);
  kit.text(kit.renderer.elide_to_width(body, label, inner), label, c.text_faint, tx,
           y0 + rows.r1 + kTitleTop);

  const std::size_t replies = thread.replies.size();
  // For example "1 reply · Resolve" or "3 replies · Reopen".
  const std::string status = fmt::format("{} {} · {}", replies, replies == 1 ? "reply" : "replies",
                                         thread.resolved ? "Reopen" : "Resolve");
  const double line3 = rows.r1 + kTitleTop + rows.r2;
  kit.text(status, kit.small(), c.accent, tx, y0 + line3);
  // The toggle's hit area ends at t: half a small line plus kTitleTop below the status top, but no
  // lower than the status row's end. It runs kButtonBand upward from there, and a press asks for
  // the opposite of the current resolved state.
  const double t = std::min(line3 + m.small_line_height / 2.0 + kTitleTop, line3 + rows.r3);
  buttons.push_back({annotation::SetCommentResolved{thread.id, !thread.resolved},
                     Rect{tx, y0 + t - kButtonBand, x1 - m.space_m, y0 + t}});

  // The four-button row starts where the status row ends, so it fills the bottom kButtonBand of
  // the card.
  paint_buttons<4>(kit, tx, x1 - m.space_m, y0 + line3 + rows.r3,
                   {"Reply", "Edit", "Open", "Delete"},
                   {annotation::ReplyToComment{thread.id}, annotation::EditComment{thread.id},
                    annotation::Open{thread.c0, thread.r0}, annotation::DeleteComment{thread.id}},
                   buttons);
}

}  // namespace quillo
