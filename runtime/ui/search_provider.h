#pragma once
// The interface through which the search host asks an application for results. Providers
// may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/search_catalog.h"

namespace zarn::ui::search::provider {

// The host's default number of results for a plain search.
inline constexpr std::size_t kDefaultSearchLimit = 256;

class SearchProvider {
 public:
  virtual ~SearchProvider() = default;
  virtual std::string name() const = 0;
  // The revision of the provider's index, when it has one.
  virtual std::optional<std::uint64_t> statistics() const { return std::nullopt; }
  virtual bool cursor_is_current(const SearchCursor& /*cursor*/) const { return false; }
  virtual std::vector<SearchResult> search(std::string_view query) const {
    return search_limited(query, kDefaultSearchLimit);
  }
  virtual std::vector<SearchResult> search_limited(std::string_view query,
                                                   std::size_t limit) const = 0;
  virtual SearchPage query_page(std::string_view query, std::optional<SearchCursor> cursor,
                                std::size_t page_size) const = 0;
};

}  // namespace zarn::ui::search::provider
