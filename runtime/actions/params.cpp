/*
 * Keeps named texts in the order first set and finds them by linear search; setting a name again
 * replaces its value in place.
 */
#include "runtime/actions/params.h"

namespace zarn::actions {

ActionArgs& ActionArgs::set_text(std::string name, std::string value) {
  for (auto& [key, text] : entries_) {
    if (key == name) {
      text = std::move(value);
      return *this;
    }
  }
  entries_.emplace_back(std::move(name), std::move(value));
  return *this;
}

// The returned view points into the stored entry, so a later set_text may leave it dangling.
std::optional<std::string_view> ActionArgs::text(std::string_view name) const {
  for (const auto& [key, text] : entries_) {
    if (key == name) return std::string_view(text);
  }
  return std::nullopt;
}

}  // namespace zarn::actions
