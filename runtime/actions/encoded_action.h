#pragma once
// An action in transit: the kind it is registered under and its serialised payload.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::actions {

using Bytes = std::vector<std::uint8_t>;

struct EncodedAction {
  std::string kind;
  Bytes payload;

  std::string_view payload_text() const {
    return {reinterpret_cast<const char*>(payload.data()), payload.size()};
  }

  friend bool operator==(const EncodedAction&, const EncodedAction&) = default;
};

inline Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace zarn::actions
