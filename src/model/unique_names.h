#pragma once
// Names kept apart ignoring case, as sheet tabs are: a name already taken gets " (2)", " (3)"…

#include <string>
#include <string_view>
#include <unordered_set>

namespace quillo {

class UniqueNames {
 public:
  void take(std::string_view name);
  // `name` when it is free, else "{name} (n)" with the least free n from 2; taken either way.
  std::string claim(std::string_view name);

 private:
  std::unordered_set<std::string> taken_;  // lower-cased
};

}  // namespace quillo
