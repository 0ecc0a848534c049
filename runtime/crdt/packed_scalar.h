#pragma once
// How an operation holds its scalar: the tag of its byte form and 64 bits (the integer, the
// double's bits, or where its text starts in the document's text arena). Texts live one after
// another in one buffer, so a document of a million small values makes no allocation per value.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/crdt/scalar_codec.h"
#include "runtime/crdt/shared_log.h"
#include "runtime/crdt/value.h"

namespace zarn::crdt::detail {

// The text whose LEB128 length starts at `in`.
inline std::string_view text_at(const char* in) {
  std::size_t pos = 0;
  std::uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<std::uint8_t>(in[pos++]);
    n |= static_cast<std::uint64_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) break;
  }
  return {in + pos, static_cast<std::size_t>(n)};
}

// The texts of an arena as they were when shared, to read only.
class TextArenaView {
 public:
  TextArenaView() = default;
  explicit TextArenaView(SharedLogView<char> bytes) : bytes_(std::move(bytes)) {}
  std::string_view at(std::uint64_t offset) const {
    return text_at(bytes_.run(static_cast<std::size_t>(offset)));
  }
  std::size_t size() const { return bytes_.size(); }

 private:
  SharedLogView<char> bytes_;
};

// Texts, each a LEB128 length and its bytes; named by the offset where it starts. A text is
// contiguous (it never straddles two chunks of the storage), and the storage is shared with
// snapshots of the document (see SharedLog).
class TextArena {
 public:
  TextArena() = default;
  std::uint64_t add(std::string_view text) {
    char length[10];
    std::size_t head = 0;
    std::uint64_t n = text.size();
    while (n >= 0x80) {
      length[head++] = static_cast<char>(n | 0x80);
      n >>= 7;
    }
    length[head++] = static_cast<char>(n);
    const std::size_t at = bytes_.append_run(head + text.size());
    char* out = bytes_.run(at);
    std::memcpy(out, length, head);
    if (!text.empty()) std::memcpy(out + head, text.data(), text.size());
    return at;
  }
  // `at` was answered by add.
  std::string_view at(std::uint64_t offset) const {
    return text_at(bytes_.run(static_cast<std::size_t>(offset)));
  }
  std::size_t size() const { return bytes_.size(); }
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  // Drops the texts added after the arena had `bytes` bytes.
  void truncate(std::size_t bytes) { bytes_.truncate(bytes); }
  // A copy to read only, sharing the storage.
  TextArenaView share() { return TextArenaView(bytes_.share()); }

 private:
  SharedLog<char> bytes_;
};

struct PackedScalar {
  ScalarTag tag = ScalarTag::Null;
  std::uint64_t bits = 0;
};

inline PackedScalar pack_scalar(const Scalar& v, TextArena& texts) {
  const ScalarTag tag = scalar_tag(v);
  if (const auto* s = std::get_if<std::string>(&v)) return {tag, texts.add(*s)};
  if (const auto* d = std::get_if<double>(&v)) return {tag, std::bit_cast<std::uint64_t>(*d)};
  return {tag, scalar_bits(v)};
}

template <class Texts>
Scalar unpack_scalar(PackedScalar v, const Texts& texts) {
  switch (v.tag) {
    case ScalarTag::Null:
      return Null{};
    case ScalarTag::False:
      return false;
    case ScalarTag::True:
      return true;
    case ScalarTag::F64:
      return std::bit_cast<double>(v.bits);
    case ScalarTag::Text:
      return std::string(texts.at(v.bits));
    default:
      return scalar_from_bits(v.tag, v.bits);
  }
}

}  // namespace zarn::crdt::detail
