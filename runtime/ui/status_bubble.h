#pragma once
// The status pill: shown from the instant it is poked, held for its display time (longer
// while the pointer rests on it) and then faded out. Instants are passed in, so the bubble
// itself never reads a clock.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/ui/clock.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace zarn::ui::status_bubble {

class StatusBubble {
 public:
  static constexpr clock::Duration kFade = std::chrono::milliseconds(250);

  explicit StatusBubble(clock::Duration display_time) : display_(display_time) {}

  clock::Duration display_time() const { return display_; }
  bool poked() const { return poked_at_.has_value(); }
  // Shows the bubble from `at` on.
  void poke(clock::Instant at);

  // Hovering a visible bubble keeps it fully shown; when the hover ends the fade begins once
  // the display time since the poke has passed. Hovering a hidden bubble does not revive it.
  void set_hovered(bool hovered, clock::Instant now);
  bool hovered() const { return hovered_; }

  double alpha(clock::Instant now) const;
  bool is_visible(clock::Instant now) const { return alpha(now) > 0.0; }
  // True while the bubble changes on its own: while it fades. Held, it looks the same on every
  // frame, and drawing the window again for nothing costs a busy machine its CPU.
  bool needs_frame(clock::Instant now) const {
    return is_visible(now) && !hovered_ && now >= hold_end();
  }
  // How many times the bubble has been poked, so that a drawer can tell a poke it has not shown.
  std::uint64_t pokes() const { return pokes_; }

  // The pill's size for `text` drawn at `style`, and its painting in `rect`.
  static Size pill_size(const text_render::TextRenderer& text, std::string_view label,
                        const text_render::TextStyle& style);
  static void draw_pill(scene::Scene& scene, const Affine& transform,
                        const text_render::TextRenderer& text, const tokens::Theme& theme,
                        const Rect& rect, std::string_view label,
                        const text_render::TextStyle& style);

 private:
  clock::Instant hold_end() const;

  clock::Duration display_;
  std::optional<clock::Instant> poked_at_;
  std::optional<clock::Instant> hover_ended_at_;
  bool hovered_ = false;
  std::uint64_t pokes_ = 0;
};

}  // namespace zarn::ui::status_bubble
