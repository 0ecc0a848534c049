// The application's answers to the toolkit's resource requests.

#include "app/action_resources.h"
#include "app/app.h"
#include "runtime/ui/state.h"

namespace quillo {

std::vector<zarn::actions::Resource> QuilloApp::root_resource(zarn::ui::state::State& state) {
  return root_action_resource(*this, state.doc());
}

// Always one page. It holds the workbook resource, built from the current selection, only when the
// request starts at zero and asks for at least one. A total of 1 with `last` set tells the caller
// that no further page follows.
zarn::ui::widget::ResourcePage QuilloApp::action_resource(std::uint64_t start,
                                                          std::uint64_t count) {
  zarn::ui::widget::ResourcePage page;
  if (start == 0 && count != 0)
    page.resources.push_back(build_workbook_resource(selection_actions(grid_, projection_)));
  page.next_start = 0;
  page.total = 1;
  page.revision = 0;
  page.last = true;
  return page;
}

// Resolution runs against the state's document, not a stored one.
std::optional<zarn::actions::Resource> QuilloApp::resolve_resource(zarn::ui::state::State& state,
                                                                   std::string_view address) {
  return resolve_action_resource(*this, state.doc(), address);
}

}  // namespace quillo
