/*
 * Keeps a cell's input and display text in a fixed 32-byte buffer: inline when both fit, otherwise
 * in one heap block that holds the input followed by the display text. The constructor picks the
 * form from the combined size, and raw and shown read views back from whichever form the flags
 * byte names. Moves copy the 32 bytes and clear the source, so exactly one object owns and frees a
 * heap block.
 */
#include "app/cell_texts.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace quillo {

CellTexts::CellTexts(std::string_view raw, std::string_view shown) {
  const bool same = shown == raw;
  // Equal texts are stored once: raw "12" with shown "12.00" needs 7 bytes, while raw "abc" with
  // shown "abc" needs only 3.
  const std::size_t stored = raw.size() + (same ? 0 : shown.size());
  const std::uint8_t same_flag = same ? kShownIsRaw : 0;
  if (stored <= kInline) {
    std::memcpy(bytes_, raw.data(), raw.size());
    if (!same) std::memcpy(bytes_ + raw.size(), shown.data(), shown.size());
    bytes_[kRawSize] = static_cast<unsigned char>(raw.size());
    // The display size is at most 30 here, so it fits under kSizeMask without touching the two
    // flag bits.
    bytes_[kFlags] = static_cast<unsigned char>(same_flag | (same ? 0 : shown.size()));
    return;
  }
  // A cell's texts are bounded far below 4 GiB by the workbook's own limits.
  if (raw.size() > std::numeric_limits<std::uint32_t>::max() ||
      shown.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("a cell's text is too long");
  }
  char* data = new char[stored];
  std::memcpy(data, raw.data(), raw.size());
  if (!same) std::memcpy(data + raw.size(), shown.data(), shown.size());
  const auto raw_size = static_cast<std::uint32_t>(raw.size());
  const auto shown_size = static_cast<std::uint32_t>(same ? 0 : shown.size());
  // The pointer fills bytes 0 to 7 and the sizes fill bytes 8 to 15, which leaves the flags byte
  // at 31 free to record kOnHeap.
  std::memcpy(bytes_, &data, sizeof data);
  std::memcpy(bytes_ + 8, &raw_size, sizeof raw_size);
  std::memcpy(bytes_ + 12, &shown_size, sizeof shown_size);
  bytes_[kFlags] = kOnHeap | same_flag;
}

CellTexts::CellTexts(CellTexts&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  // Clearing the flags drops kOnHeap in the source, so its destructor never frees the block this
  // object now owns.
  other.clear();
}

CellTexts& CellTexts::operator=(const CellTexts& other) {
  // The copy is built first and then moved in, so a failed allocation leaves this object
  // unchanged.
  if (this != &other) *this = CellTexts(other);
  return *this;
}

CellTexts& CellTexts::operator=(CellTexts&& other) noexcept {
  if (this != &other) {
    release();
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.clear();
  }
  return *this;
}

const char* CellTexts::heap_data() const {
  const char* data = nullptr;
  std::memcpy(&data, bytes_, sizeof data);
  return data;
}

std::uint32_t CellTexts::heap_size(std::size_t at) const {
  std::uint32_t size = 0;
  std::memcpy(&size, bytes_ + at, sizeof size);
  return size;
}

std::string_view CellTexts::raw() const {
  if (on_heap()) return {heap_data(), heap_size(8)};
  return {reinterpret_cast<const char*>(bytes_), bytes_[kRawSize]};
}

std::string_view CellTexts::shown() const {
  if (shown_is_raw()) return raw();
  // On the heap the display text follows the input in the same block, so it starts at the input's
  // size.
  if (on_heap()) return {heap_data() + heap_size(8), heap_size(12)};
  return {reinterpret_cast<const char*>(bytes_) + bytes_[kRawSize],
          static_cast<std::size_t>(bytes_[kFlags] & kSizeMask)};
}

void CellTexts::release() noexcept {
  if (on_heap()) delete[] heap_data();
  clear();
}

}  // namespace quillo
