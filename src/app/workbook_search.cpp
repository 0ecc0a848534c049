#include "app/workbook_search.h"

namespace quillo {

WorkbookSearchProvider build_search_catalog(const std::vector<ProjectedSheet>& sheets) {
  WorkbookSearchProvider provider{
      std::make_shared<zarn::ui::search::provider::SearchCatalog>("Quillo")};
  update_search_catalog(provider, sheets);
  return provider;
}

void update_search_catalog(WorkbookSearchProvider& /*provider*/,
                           const std::vector<ProjectedSheet>& /*sheets*/) {
  // Sheets and cells are not indexed yet.
}

}  // namespace quillo
