#pragma once
// The workbook's search catalogue: one entry per sheet and per non-empty cell, each opening its
// sheet or cell. The search host queries copies of the provider from any thread; the
// catalogue they share guards itself.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/projection.h"
#include "app/projection_patch.h"
#include "runtime/actions/address.h"
#include "runtime/actions/resource.h"
#include "runtime/ui/catalog_provider.h"
#include "runtime/ui/search_catalog.h"

namespace quillo {

// The catalogue is the only state: it knows which keys the last update indexed, and a cell's
// key names its sheet and position, so resolving needs no map of its own beside it.
struct WorkbookSearchProvider {
  std::shared_ptr<const std::string> name;
  std::shared_ptr<zarn::ui::search::provider::SearchCatalog> catalog;
};

// The provider handed to the search host; shares everything with the record it was made from.
class WorkbookSearch final : public zarn::ui::search::provider::CatalogProvider {
 public:
  explicit WorkbookSearch(const WorkbookSearchProvider& provider)
      : CatalogProvider(provider.catalog), name_(provider.name), catalog_(provider.catalog) {}

  std::string name() const override { return *name_; }
  // The cell resource behind the open action of a cell the last update indexed; none else.
  std::optional<zarn::actions::Resource> resolve(
      const zarn::actions::ActionAddress& address) const override;

 private:
  std::shared_ptr<const std::string> name_;
  std::shared_ptr<const zarn::ui::search::provider::SearchCatalog> catalog_;
};

WorkbookSearchProvider build_search_catalog(const std::vector<ProjectedSheet>& sheets);
// Re-indexes the sheets: unchanged entries stay as they are, vanished ones are removed. The
// catalogue does it when it is next used, from a snapshot that shares the sheets' cells, so a
// refresh after an import does not wait for every cell to be indexed.
void update_search_catalog(WorkbookSearchProvider& provider,
                           const std::vector<ProjectedSheet>& sheets);
// The same for the cells that an edit changed (as `sheets` now are), leaving every other entry
// alone. The entries are made when the catalogue is next used, so an edit that changes a
// million values does not wait for them; when more changes wait than the workbook has cells,
// or a sheet asks to be indexed again, the whole workbook is re-indexed instead.
void update_search_cells(WorkbookSearchProvider& provider,
                         std::vector<ProjectedSheetChanges> changes,
                         const std::vector<ProjectedSheet>& sheets);

}  // namespace quillo
