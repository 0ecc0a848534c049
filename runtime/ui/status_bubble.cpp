/*
 * Keeps the pill's timing as instants. A poke records when it appeared, a hover end can push the
 * hold later, and alpha derives full, fading or gone from these and the given now. The static
 * helpers size and paint the pill apart from that state.
 */
#include "runtime/ui/status_bubble.h"

#include <algorithm>

#include "runtime/ui/chrome.h"

namespace zarn::ui::status_bubble {
namespace {

constexpr double kPadX = 12.0;
constexpr double kPadY = 6.0;

}  // namespace

void StatusBubble::poke(clock::Instant at) {
  poked_at_ = at;
  hover_ended_at_.reset();
  ++pokes_;
}

clock::Instant StatusBubble::hold_end() const {
  // poked_at_ is set here, because alpha returns early for a never-poked bubble and needs_frame
  // checks visibility first.
  clock::Instant end = *poked_at_ + display_;
  if (hover_ended_at_) end = std::max(end, *hover_ended_at_);
  return end;
}

void StatusBubble::set_hovered(bool hovered, clock::Instant now) {
  if (hovered == hovered_) return;
  if (hovered) {
    if (!is_visible(now)) return;
    hovered_ = true;
  } else {
    hovered_ = false;
    hover_ended_at_ = now;
  }
}

double StatusBubble::alpha(clock::Instant now) const {
  if (!poked_at_) return 0.0;
  if (hovered_ || now < hold_end()) return 1.0;
  // With the 250 ms fade, 100 ms past the hold end gives 1 - 0.1 / 0.25 = 0.6.
  auto since = std::chrono::duration<double>(now - hold_end()).count();
  double fade = std::chrono::duration<double>(kFade).count();
  return std::clamp(1.0 - since / fade, 0.0, 1.0);
}

Size StatusBubble::pill_size(const text_render::TextRenderer& text, std::string_view label,
                             const text_render::TextStyle& style) {
  Size s = text.measure(label, style);
  return {s.width + 2.0 * kPadX, s.height + 2.0 * kPadY};
}

void StatusBubble::draw_pill(scene::Scene& scene, const Affine& transform,
                             const text_render::TextRenderer& text, const tokens::Theme& theme,
                             const Rect& rect, std::string_view label,
                             const text_render::TextStyle& style) {
  // A radius of half the height makes the ends fully round.
  RoundedRect shape{rect, rect.height() / 2.0};
  chrome::shell::panel(scene, transform, shape, theme);
  double line = style.line_pixels();
  std::string shown = text.elide_to_width(label, style, std::max(0.0, rect.width() - 2 * kPadX));
  text.draw(scene, shown, style, theme.colors.text,
            transform.pre_translate(rect.x0 + kPadX, rect.y0 + (rect.height() - line) / 2.0));
}

}  // namespace zarn::ui::status_bubble
