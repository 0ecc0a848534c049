#pragma once
// A cell's stored input and the display text of its value, in 32 bytes. A workbook keeps one
// per cell with input, so the pair lies inline when together the texts fit in 30 bytes, and a
// display text equal to the input (most numbers and texts) is kept once. Longer pairs take one
// allocation for both.

#include <cstdint>
#include <string_view>

namespace quillo {

class CellTexts {
 public:
  CellTexts() noexcept { clear(); }
  CellTexts(std::string_view raw, std::string_view shown);
  CellTexts(const CellTexts& other) : CellTexts(other.raw(), other.shown()) {}
  CellTexts(CellTexts&& other) noexcept;
  CellTexts& operator=(const CellTexts& other);
  CellTexts& operator=(CellTexts&& other) noexcept;
  ~CellTexts() { release(); }

  std::string_view raw() const;
  std::string_view shown() const;

  friend bool operator==(const CellTexts& a, const CellTexts& b) {
    return a.raw() == b.raw() && a.shown() == b.shown();
  }

 private:
  // Inline: the texts from byte 0, the input's size at kRawSize, and in the flags byte the
  // display text's size below kShownIsRaw. On the heap: the pointer at byte 0 and the two
  // sizes as 32-bit numbers after it.
  static constexpr std::size_t kInline = 30;
  static constexpr std::size_t kRawSize = 30;
  static constexpr std::size_t kFlags = 31;
  static constexpr std::uint8_t kOnHeap = 0x80;
  static constexpr std::uint8_t kShownIsRaw = 0x40;
  static constexpr std::uint8_t kSizeMask = 0x3f;

  bool on_heap() const { return (bytes_[kFlags] & kOnHeap) != 0; }
  bool shown_is_raw() const { return (bytes_[kFlags] & kShownIsRaw) != 0; }
  const char* heap_data() const;
  std::uint32_t heap_size(std::size_t at) const;
  void release() noexcept;
  void clear() noexcept {
    bytes_[kRawSize] = 0;
    bytes_[kFlags] = 0;
  }

  alignas(8) unsigned char bytes_[32];
};

static_assert(sizeof(CellTexts) == 32);

}  // namespace quillo
