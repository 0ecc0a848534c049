#pragma once
// The workbook's search catalogue, shared with the search host. Indexing the projected sheets
// is not built yet: the catalogue stays empty, and every refresh of the workbook hands it the
// fresh projection through update_search_catalog.

#include <memory>
#include <vector>

#include "app/projection.h"
#include "runtime/ui/search_catalog.h"

namespace quillo {

struct WorkbookSearchProvider {
  std::shared_ptr<zarn::ui::search::provider::SearchCatalog> catalog;
};

WorkbookSearchProvider build_search_catalog(const std::vector<ProjectedSheet>& sheets);
void update_search_catalog(WorkbookSearchProvider& provider,
                           const std::vector<ProjectedSheet>& sheets);

}  // namespace quillo
