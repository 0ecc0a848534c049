// The shell's layout: the bands, toolbar, formula row and tabs inside the bounds, then the open
// popup, from the parts' state now.

#include <algorithm>
#include <limits>
#include <utility>

#include "app/app.h"

namespace quillo {

void QuilloApp::set_bounds(const Rect& bounds) {
  chrome_.set_bounds(bounds);
  layout_toolbar();
}

void QuilloApp::set_metrics(UiMetrics metrics) {
  metrics_ = std::move(metrics);
  layout_toolbar();
}

ShellLayoutInput QuilloApp::layout_input() const {
  return ShellLayoutInput{
      .metrics = metrics_,
      .scale = scale_,
      .sheet_names = projection_.sheet_names(),
      .open_menu = popups_.open_menu(),
      .settings_open = popups_.settings_open(),
      .tab_menu = popups_.tab_menu(),
      .active_sheet = static_cast<std::uint32_t>(std::min<std::size_t>(
          projection_.active_sheet(), std::numeric_limits<std::uint32_t>::max())),
      .formula_view = grid_.formula_view(),
      .conventions = projection_.conventions()};
}

void QuilloApp::layout_toolbar() {
  chrome_.layout_toolbar(layout_input());
  grid_.geometry().set_viewport(chrome_.rects().grid);
  if (auto& rename = popups_.tab_rename()) {
    rename->rect = chrome_.tab_rename_rect(rename->sheet, metrics_);
  }
}

void QuilloApp::layout_open_popup() {
  chrome_.layout_open_popup(layout_input());
}

}  // namespace quillo
