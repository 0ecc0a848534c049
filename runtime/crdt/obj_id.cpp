/*
 * Renders object ids as text: the root as "_root", any other as its counter, "@" and its actor's
 * bytes in lowercase hex.
 */
#include <fmt/format.h>

#include "runtime/crdt/value.h"

namespace zarn::crdt {

std::string hex_text(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // High nibble first, so byte 0x3a gives "3a".
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

std::string ObjId::text() const {
  if (is_root()) return "_root";
  return fmt::format("{}@{}", counter, hex_text(actor.data(), actor.size()));
}

}  // namespace zarn::crdt
