/*
 * Estimates label widths for layout, using a measured width when one is known and otherwise the
 * character count times the font size.
 */
#include "grid/ui_metrics.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

UiMetrics default_ui_metrics() {
  return UiMetrics{};
}

double estimate_text_width(const UiMetrics& metrics, std::string_view text) {
  if (auto it = metrics.label_widths.find(std::string(text)); it != metrics.label_widths.end()) {
    return it->second;
  }
  // Counts UTF-8 characters, not bytes: 5 characters at size 12 and scale 1 give 5 × 12 × 0.6 =
  // 36.
  const std::uint64_t chars =
      std::min<std::uint64_t>(utf8::char_count(text), std::uint64_t{UINT32_MAX});
  return metrics.scale * static_cast<double>(chars) * static_cast<double>(metrics.label_font_size) *
         0.6;
}

double padded_text_width(const UiMetrics& metrics, std::string_view text) {
  return estimate_text_width(metrics, text) + 2.0 * metrics.space_m;
}

double fit_scale(const UiMetrics& metrics) {
  // Against the default of 15, a measured 18.75 gives 1.25; smaller heights still give 1.
  return std::max(metrics.label_line_height / 15.0, 1.0);
}

}  // namespace quillo
