/*
 * ByteWriter appends to a public byte vector that callers read or clear directly. ByteReader walks
 * a span with a cursor. Each encoding the writer emits has a matching decoder in the reader, so
 * values must be read back in the order they were written. Floats travel as the eight
 * little-endian bytes of their bit pattern.
 */
#pragma once
// LEB128 varints and raw bytes: a growing writer and a bounds-checked reader that never reads
// past its span (a failed read sets a sticky flag and answers zero).

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::crdt::detail {

class ByteWriter {
 public:
  std::vector<std::uint8_t> bytes;

  void u8(std::uint8_t v) { bytes.push_back(v); }
  // Seven bits go into each byte, lowest group first, with the high bit set on every byte but the
  // last. For example, 300 becomes 0xAC 0x02.
  void uvarint(std::uint64_t v) {
    while (v >= 0x80) {
      bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  void svarint(std::int64_t v) {
    // Zigzag encoding maps 0, -1, 1, -2 to 0, 1, 2, 3 so that small negatives stay short. v >> 63
    // is all ones for a negative v.
    uvarint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  void raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  void text(std::string_view s) { raw(s.data(), s.size()); }
  void f64(double v) {
    std::uint64_t u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(u >> (8 * i)));
  }
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  bool ok() const { return ok_; }
  bool at_end() const { return pos_ == data_.size(); }
  std::size_t remaining() const { return data_.size() - pos_; }
  void fail() { ok_ = false; }

  std::uint8_t u8() {
    if (pos_ >= data_.size()) return fail(), 0;
    return data_[pos_++];
  }
  std::uint64_t uvarint() {
    std::uint64_t v = 0;
    // The tenth byte (shift 63) may carry only the top bit. A set continuation bit there ends the
    // loop and fails.
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos_ >= data_.size()) return fail(), 0;
      const std::uint8_t b = data_[pos_++];
      if (shift == 63 && (b & 0x7e) != 0) return fail(), 0;  // more than 64 bits
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
    return fail(), 0;
  }
  std::int64_t svarint() {
    const std::uint64_t u = uvarint();
    // Undoes the zigzag: ~(u & 1) + 1 is all ones when the low bit is set. So u = 3 gives 1 ^ ~0 =
    // -2.
    return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
  }
  std::span<const std::uint8_t> take(std::uint64_t size) {
    // A size past the end fails and returns an empty span without moving the cursor; f64 detects
    // this by the span's size.
    if (size > remaining()) return fail(), std::span<const std::uint8_t>{};
    auto out = data_.subspan(pos_, static_cast<std::size_t>(size));
    pos_ += static_cast<std::size_t>(size);
    return out;
  }
  double f64() {
    auto b = take(8);
    if (b.size() != 8) return 0.0;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return std::bit_cast<double>(u);
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace zarn::crdt::detail
