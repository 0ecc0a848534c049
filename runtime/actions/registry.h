#pragma once
// Decoders by action kind: how the framework rebuilds an action object from its payload.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "runtime/actions/action_error.h"
#include "runtime/actions/encoded_action.h"
#include "runtime/actions/typed_action.h"

namespace zarn::actions {

template <class Document>
class ActionRegistry {
 public:
  using Decoded = std::expected<std::unique_ptr<TypedAction<Document>>, ActionError>;
  using Decoder = std::function<Decoded(std::span<const std::uint8_t>)>;

  // Registering a kind again releases the earlier decoder and keeps the new one.
  void register_decoder(std::string kind, Decoder decoder) {
    decoders_.insert_or_assign(std::move(kind), std::move(decoder));
  }

  bool contains(std::string_view kind) const { return decoders_.find(kind) != decoders_.end(); }
  std::size_t size() const { return decoders_.size(); }

  // The action object of an encoded action, or UnknownType when its kind has no decoder.
  Decoded decode(const EncodedAction& encoded) const {
    const auto it = decoders_.find(std::string_view(encoded.kind));
    if (it == decoders_.end()) return std::unexpected(ActionError::unknown_type(encoded.kind));
    return it->second(std::span<const std::uint8_t>(encoded.payload));
  }

 private:
  std::map<std::string, Decoder, std::less<>> decoders_;
};

}  // namespace zarn::actions
