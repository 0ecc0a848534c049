#pragma once
// The status line: the last command's message, the selection summary last shown beside it,
// and the pill that shows them. Only the message is written by commands; the summary follows
// the selection once per frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/number_format.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/status_bubble.h"

namespace quillo {

// How long a status message stays before it fades.
inline constexpr zarn::ui::clock::Duration kStatusDisplayTime =
    std::chrono::seconds(1) + std::chrono::nanoseconds(900'000'000);

class StatusLine {
 public:
  const std::string& message() const { return message_; }
  void show(std::string message) { message_ = std::move(message); }
  // A message about a state that has ended goes with it, unless another replaced it meanwhile:
  // the line never says what is no longer so.
  void withdraw(std::string_view message) {
    if (message_ == message) message_ = "Ready";
  }
  // Shows the message and the pill at once, for what the user must not miss.
  void announce(std::string message, zarn::ui::clock::Instant now) {
    message_ = std::move(message);
    bubble_.poke(now);
  }

  const std::string& summary() const { return summary_; }
  // The active cell's format as the last frame read it; the summary falls back on its label.
  const NumberFormat& active_format() const { return active_format_; }
  void set_active_format(NumberFormat format) { active_format_ = format; }
  // Stores the text to show now and pokes the pill when it changed to something.
  void show_summary(std::string text, zarn::ui::clock::Instant now);

  // Shows the pill and keeps it from fading (screenshots and the sample annotations).
  void pin(zarn::ui::clock::Instant now);
  bool pinned() const { return pinned_; }

  const zarn::ui::status_bubble::StatusBubble& bubble() const { return bubble_; }
  // A pointer resting on the pill keeps it shown.
  void set_hovered(bool hovered, zarn::ui::clock::Instant now) {
    bubble_.set_hovered(hovered, now);
  }
  // A frame is due to show a poke not drawn yet and while the pill fades, unless motion is
  // reduced; either way one more frame is due once it has gone, to take the last one drawn off
  // the screen. A held pill needs none.
  bool needs_frame(zarn::ui::clock::Instant now, bool reduced_motion) const {
    const bool visible = bubble_.is_visible(now);
    if (drawn_ && !visible) return true;
    if (reduced_motion) return false;
    return (visible && drawn_pokes_ != bubble_.pokes()) || bubble_.needs_frame(now);
  }
  // A frame is being drawn: it has seen every poke so far, and shows the pill only once
  // set_drawn says where.
  void begin_frame() {
    previous_ = std::exchange(drawn_, std::nullopt);
    drawn_pokes_ = bubble_.pokes();
  }
  void set_drawn(const zarn::ui::Rect& area) { drawn_ = area; }
  // What the pill covered in the last frame and the one before: a frame that only the pill
  // asked for changes nothing else.
  void damage(std::vector<zarn::ui::Rect>& out) const {
    if (previous_) out.push_back(*previous_);
    if (drawn_) out.push_back(*drawn_);
  }

 private:
  std::string message_ = "Ready";
  std::string summary_;
  NumberFormat active_format_;
  zarn::ui::status_bubble::StatusBubble bubble_{kStatusDisplayTime};
  bool pinned_ = false;
  std::optional<zarn::ui::Rect> drawn_;
  std::optional<zarn::ui::Rect> previous_;
  std::uint64_t drawn_pokes_ = 0;
};

// The text for the pill: the message with the selection summary, or the summary alone, or the
// active format's label when the message says nothing; none when there is nothing to say.
std::optional<std::string> status_pill_text(std::string_view message,
                                            const std::optional<std::string>& summary,
                                            const NumberFormat& active_format);

}  // namespace quillo
