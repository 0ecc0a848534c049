#pragma once
// The interface through which the search host asks an application for results. Providers
// may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/actions/address.h"
#include "runtime/actions/resource.h"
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
  // The resource an action address of one of the provider's results acts on, when the
  // provider still knows it; by default none.
  virtual std::optional<actions::Resource> resolve(
      const actions::ActionAddress& /*address*/) const {
    return std::nullopt;
  }

  // What picking `result` reaches: `resolve` of its action address. None for a result that
  // runs no action or whose address does not decode.
  std::optional<actions::Resource> resolve_result(const SearchResult& result) const;
};

}  // namespace zarn::ui::search::provider
