// The search provider handed to the search host.

#include "app/app.h"

namespace quillo {

std::vector<std::shared_ptr<zarn::ui::search::provider::SearchProvider>>
QuilloApp::search_provider() const {
  return {std::make_shared<WorkbookSearch>(search_)};
}

}  // namespace quillo
