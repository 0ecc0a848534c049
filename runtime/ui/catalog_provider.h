#pragma once
// A search provider answered from a shared catalogue: the application keeps the catalogue
// up to date, and the copies handed to the search host see every change.

#include <memory>
#include <string>

#include "runtime/ui/search_provider.h"

namespace zarn::ui::search::provider {

class CatalogProvider : public SearchProvider {
 public:
  explicit CatalogProvider(std::shared_ptr<const SearchCatalog> catalog)
      : catalog_(std::move(catalog)) {}

  std::string name() const override { return catalog_->name(); }
  std::optional<std::uint64_t> statistics() const override { return catalog_->revision(); }
  bool cursor_is_current(const SearchCursor& cursor) const override {
    return catalog_->cursor_is_current(cursor);
  }
  std::vector<SearchResult> search_limited(std::string_view query,
                                           std::size_t limit) const override {
    return catalog_->search_limited(query, limit);
  }
  SearchPage query_page(std::string_view query, std::optional<SearchCursor> cursor,
                        std::size_t page_size) const override {
    return catalog_->query_page(query, cursor, page_size);
  }

 private:
  std::shared_ptr<const SearchCatalog> catalog_;
};

}  // namespace zarn::ui::search::provider
