#pragma once
// An open-addressing hash index from a caller-computed hash to a 32-bit position in the caller's
// own storage; the caller supplies equality. Far fewer allocations and cache misses than a node
// map for the document's large tables (keys, objects, big maps).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::crdt::detail {

inline std::uint32_t mix_hash(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return static_cast<std::uint32_t>(x);
}

// Tables of any size, not only powers of two: a slot's home is the hash scaled to the table, so
// a table sized for a known count (a loaded document's keys and objects) is not rounded up to
// nearly twice that.
class FlatIndex {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  template <class Eq>
  std::optional<std::uint32_t> find(std::uint32_t hash, Eq&& eq) const {
    if (slots_.empty()) return std::nullopt;
    for (std::size_t i = home(hash, slots_.size());; i = next(i, slots_.size())) {
      const std::uint64_t s = slots_[i];
      if (s == 0) return std::nullopt;
      if (static_cast<std::uint32_t>(s >> 32) == hash && eq(value(s))) return value(s);
    }
  }

  // `value` must not be in the index yet.
  void insert(std::uint32_t hash, std::uint32_t value) {
    if (too_full(count_ + 1, slots_.size())) rehash(std::max<std::size_t>(16, slots_.size() * 2));
    place(slots_, (std::uint64_t{hash} << 32) | (std::uint64_t{value} + 1));
    ++count_;
  }

  void erase(std::uint32_t hash, std::uint32_t value) {
    const std::size_t size = slots_.size();
    const std::uint64_t target = (std::uint64_t{hash} << 32) | (std::uint64_t{value} + 1);
    std::size_t i = home(hash, size);
    while (slots_[i] != target) {
      if (slots_[i] == 0) return;
      i = next(i, size);
    }
    // Backward-shift deletion keeps every probe chain unbroken.
    for (std::size_t j = next(i, size);; j = next(j, size)) {
      const std::uint64_t s = slots_[j];
      if (s == 0) break;
      const std::size_t at = home(static_cast<std::uint32_t>(s >> 32), size);
      const bool between = i <= j ? (i < at && at <= j) : (i < at || at <= j);
      if (between) continue;
      slots_[i] = s;
      i = j;
    }
    slots_[i] = 0;
    --count_;
  }

  // Room for `count` values without growing; a table that must grow for them grows to fit.
  void reserve(std::size_t count) {
    if (too_full(count, slots_.size())) rehash(std::max<std::size_t>(16, count * 4 / 3 + 1));
  }

 private:
  // Up to three quarters full: the document's largest tables hold a slot per cell, and probes
  // over eight-byte slots stay within a cache line or two at that load.
  static bool too_full(std::size_t count, std::size_t slots) { return count * 4 > slots * 3; }
  static std::size_t home(std::uint32_t hash, std::size_t size) {
    return static_cast<std::size_t>((std::uint64_t{hash} * size) >> 32);
  }
  static std::size_t next(std::size_t i, std::size_t size) { return i + 1 == size ? 0 : i + 1; }
  static std::uint32_t value(std::uint64_t s) { return static_cast<std::uint32_t>(s) - 1; }
  static void place(std::vector<std::uint64_t>& slots, std::uint64_t s) {
    std::size_t i = home(static_cast<std::uint32_t>(s >> 32), slots.size());
    while (slots[i] != 0) i = next(i, slots.size());
    slots[i] = s;
  }
  void rehash(std::size_t size) {
    std::vector<std::uint64_t> bigger(size, 0);
    for (std::uint64_t s : slots_) {
      if (s != 0) place(bigger, s);
    }
    slots_.swap(bigger);
  }

  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace zarn::crdt::detail
