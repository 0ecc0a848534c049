/*
 * Updates the status line's summary and pin state, and composes the pill's text from the message,
 * the summary and the active cell's format.
 */
#include "app/status_line.h"

#include <fmt/format.h>

#include "model/display_text.h"
#include "model/unicode.h"

namespace quillo {

void StatusLine::show_summary(std::string text, zarn::ui::clock::Instant now) {
  // An unchanged summary never pokes, so the per-frame call does not keep reviving the pill;
  // clearing it to empty stores without a poke.
  if (text == summary_) return;
  if (!text.empty()) bubble_.poke(now);
  summary_ = std::move(text);
}

void StatusLine::pin(zarn::ui::clock::Instant now) {
  pinned_ = true;
  bubble_.poke(now);
}

std::optional<std::string> status_pill_text(std::string_view message,
                                            const std::optional<std::string>& summary,
                                            const NumberFormat& active_format) {
  const std::string_view base = trim_white_space(message);
  // A blank message or "Ready" counts as saying nothing; then a General format gives no text at
  // all.
  if (base.empty() || base == "Ready") {
    if (summary) return summary;
    if (active_format.kind == FormatKind::General) return std::nullopt;
    return number_format_label(active_format);
  }
  if (summary) return fmt::format("{}    ·    {}", base, *summary);
  return std::string(base);
}

}  // namespace quillo
