#pragma once
// The address of one action: a resource address and an action name, as one text and back.

#include <expected>
#include <string>
#include <string_view>

namespace zarn::actions {

struct ActionAddress {
  std::string resource;
  std::string action;

  // "{resource}#{action}", with "%" and "#" inside either part written as "%25" and "%23".
  std::string encode() const;
  // The inverse of encode; a text that encode cannot have made gives an error message.
  static std::expected<ActionAddress, std::string> decode(std::string_view text);

  friend bool operator==(const ActionAddress&, const ActionAddress&) = default;
};

}  // namespace zarn::actions
