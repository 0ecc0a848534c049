/*
 * Builds accessible texts capped at kMaxAccessChars characters and keeps each node's key derived
 * from its id; find walks the node tree depth first.
 */
#include "runtime/ui/a11y.h"

#include "runtime/text/utf8.h"

namespace zarn::ui::a11y {

std::string_view access_text_head(std::string_view text) {
  // Every character takes at least one byte: a short text fits without counting.
  if (text.size() <= kMaxAccessChars) return text;
  // Cuts at a character boundary, so no multi-byte character is split.
  return text.substr(0, utf8::byte_offset(text, kMaxAccessChars));
}

std::string bounded_access_text(std::string_view text) {
  const std::string_view head = access_text_head(text);
  std::string out(head);
  // A cut text ends with an ellipsis, one character beyond the cap.
  if (head.size() < text.size()) out += "\u2026";
  return out;
}

std::uint64_t access_key(std::string_view id) {
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (char c : id) mix(static_cast<unsigned char>(c));
  mix(0xff);
  return hash;
}

AccessNode& AccessNode::set_id(std::string_view new_id) {
  id = std::string(new_id);
  key = access_key(new_id);
  return *this;
}

const AccessNode* AccessNode::find(std::string_view wanted) const {
  // A node is checked before its children, so the first match in pre-order wins.
  if (id == wanted) return this;
  for (const auto& child : children) {
    if (const AccessNode* hit = child.find(wanted)) return hit;
  }
  return nullptr;
}

}  // namespace zarn::ui::a11y
