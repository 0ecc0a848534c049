#pragma once
// The arguments a caller passes when it invokes an ActionSpec: named texts.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::actions {

class ActionArgs {
 public:
  ActionArgs() = default;

  // Sets (or replaces) the named text.
  ActionArgs& set_text(std::string name, std::string value);

  // The named text argument, or nothing when the caller gave none.
  std::optional<std::string_view> text(std::string_view name) const;

  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace zarn::actions
