#pragma once
// The shell's measured fonts and spacing, and the label-width estimate that layout uses
// before (or instead of) measuring a label.

#include <string>
#include <string_view>
#include <unordered_map>

#include "grid/grid_types.h"

namespace quillo {

struct UiMetrics {
  std::unordered_map<std::string, double> label_widths;
  double scale = 1.0;
  double small_line_height = 12.5;
  double label_line_height = 15.0;
  double body_line_height = 17.5;
  double fx_width = 13.0;
  double name_box_sample_width = 70.0;
  double plus_width = 10.0;
  double plus_height = 20.0;
  double space_xs = 4.0;
  double space_s = 8.0;
  double space_m = 12.0;
  double space_l = 16.0;
  double space_xl = 24.0;
  GridTextMetrics grid;
  float small_font_size = 10.0f;
  float label_font_size = 12.0f;
  float body_font_size = 14.0f;
  float large_font_size = 16.0f;
};

UiMetrics default_ui_metrics();

// The measured width of the label when it was measured, else an estimate from its length.
double estimate_text_width(const UiMetrics& metrics, std::string_view text);
double padded_text_width(const UiMetrics& metrics, std::string_view text);
// How far the measured label font exceeds its default size (at least 1).
double fit_scale(const UiMetrics& metrics);

}  // namespace quillo
