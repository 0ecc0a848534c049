/*
 * Resolves a picked result by decoding its encoded action address and passing it to the virtual
 * resolve; a missing address or failed decode gives none.
 */
#include "runtime/ui/search_provider.h"

namespace zarn::ui::search::provider {

std::optional<actions::Resource> SearchProvider::resolve_result(const SearchResult& result) const {
  auto encoded = result.action_address();
  if (!encoded) return std::nullopt;
  auto address = actions::ActionAddress::decode(*encoded);
  if (!address) return std::nullopt;
  return resolve(*address);
}

}  // namespace zarn::ui::search::provider
