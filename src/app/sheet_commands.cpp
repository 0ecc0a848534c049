// Changing the active sheet: switching to another one, or appending a new one.

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "actions/action_constructors.h"
#include "app/app.h"
#include "app/refusal.h"
#include "doc/doc_sheets.h"

namespace quillo {

void QuilloApp::switch_to_sheet(Document& doc, std::size_t index) {
  // An open edit belongs to the sheet being left; a refused one stays open here, and so does
  // the sheet.
  if (!commit_open_edit(doc)) return;

  const std::size_t count = doc_sheet_count(doc);
  projection_.set_active_sheet(count == 0 ? 0 : std::min(index, count - 1));
  grid.select_cell(0, 0);
  // With unchanged heads the refresh re-reads the active sheet alone.
  refresh_after_change(doc);
  status_.show(index < projection_.sheet_names().size()
                   ? fmt::format("Sheet: {}", projection_.sheet_names()[index])
                   : std::string());
}

void QuilloApp::add_sheet(Document& doc) {
  const std::size_t count = doc_sheet_count(doc);
  const std::size_t number = count == std::numeric_limits<std::size_t>::max() ? count : count + 1;
  const QuilloAction action = new_add_sheet_action(fmt::format("Sheet{}", number));
  redraw_requested_ = true;
  if (refuse_if_invalid(doc, action, "New sheet")) return;
  // An open edit belongs to the sheet being left.
  if (!commit_open_edit(doc)) return;
  if (!dispatch_or_refuse(doc, action, "New sheet")) return;
  projection_.set_active_sheet(count);
  grid.select_cell(0, 0);
  refresh_after_change(doc);
  status_.show("Added sheet");
}

}  // namespace quillo
