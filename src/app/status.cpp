// The status pill's text: the last command's message with the summary of the selected numbers.

#include "app/app.h"
#include "app/selection_summary.h"

namespace quillo {

std::optional<std::string> QuilloApp::status_summary_text() const {
  std::optional<std::string> summary;
  if (const auto& derived = projection_.derived_sheet()) {
    summary = selection_summary(grid, derived->values, active_cell_format());
  }
  return status_pill_text(status_.message(), summary, status_.active_format());
}

void QuilloApp::update_status_summary(zarn::ui::clock::Instant now) {
  status_.set_active_format(active_cell_format());
  status_.show_summary(status_summary_text().value_or(std::string()), now);
}

void QuilloApp::poke_status() {
  status_.pin(zarn::ui::clock::now());
}

}  // namespace quillo
