#pragma once
// The workbook's search catalogue: one entry per sheet and per non-empty cell, each opening its
// sheet or cell. The search host queries copies of the provider from any thread, so the
// collections the copies share sit behind their own reader-writer locks.

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/projection.h"
#include "app/projection_patch.h"
#include "runtime/actions/address.h"
#include "runtime/actions/resource.h"
#include "runtime/ui/catalog_provider.h"
#include "runtime/ui/search_catalog.h"

namespace quillo {

// Keys indexed by the last update. Hashed, as are the addresses: a workbook has as many of
// them as cells, and they are only ever looked up.
struct SearchKeySet {
  std::shared_mutex mutex;
  std::unordered_set<std::string> keys;
};

struct IndexedCell {
  std::string sheet_identity;
  ProjectedCell cell;
  friend bool operator==(const IndexedCell&, const IndexedCell&) = default;
};

// Every cell entry of the last update, by its resource address.
struct SearchCellAddresses {
  std::shared_mutex mutex;
  std::unordered_map<std::string, IndexedCell> cells;
};

struct WorkbookSearchProvider {
  std::shared_ptr<const std::string> name;
  std::shared_ptr<zarn::ui::search::provider::SearchCatalog> catalog;
  std::shared_ptr<SearchKeySet> indexed_keys;
  std::shared_ptr<SearchCellAddresses> cell_addresses;
};

// The provider handed to the search host; shares everything with the record it was made from.
class WorkbookSearch final : public zarn::ui::search::provider::CatalogProvider {
 public:
  explicit WorkbookSearch(const WorkbookSearchProvider& provider)
      : CatalogProvider(provider.catalog),
        name_(provider.name),
        cell_addresses_(provider.cell_addresses) {}

  std::string name() const override { return *name_; }
  // The cell resource behind the open action of a cell the last update indexed; none else.
  std::optional<zarn::actions::Resource> resolve(
      const zarn::actions::ActionAddress& address) const override;

 private:
  std::shared_ptr<const std::string> name_;
  std::shared_ptr<SearchCellAddresses> cell_addresses_;
};

WorkbookSearchProvider build_search_catalog(const std::vector<ProjectedSheet>& sheets);
// Re-indexes the sheets: unchanged entries stay as they are, vanished ones are removed.
void update_search_catalog(WorkbookSearchProvider& provider,
                           const std::vector<ProjectedSheet>& sheets);
// The same for the cells of one sheet that an edit changed, leaving every other entry alone.
void update_search_cells(WorkbookSearchProvider& provider, const ProjectedSheetChanges& changes);

}  // namespace quillo
