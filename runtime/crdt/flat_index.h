#pragma once
// An open-addressing hash index from a caller-computed hash to a 32-bit position in the caller's
// own storage; the caller supplies equality. Far fewer allocations and cache misses than a node
// map for the document's large tables (keys, objects, big maps).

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

class FlatIndex {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  template <class Eq>
  std::optional<std::uint32_t> find(std::uint32_t hash, Eq&& eq) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t s = slots_[i];
      if (s == 0) return std::nullopt;
      if (static_cast<std::uint32_t>(s >> 32) == hash && eq(value(s))) return value(s);
    }
  }

  // `value` must not be in the index yet.
  void insert(std::uint32_t hash, std::uint32_t value) {
    if (too_full(count_ + 1, slots_.size())) grow();
    place(slots_, (std::uint64_t{hash} << 32) | (std::uint64_t{value} + 1));
    ++count_;
  }

  void erase(std::uint32_t hash, std::uint32_t value) {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t target = (std::uint64_t{hash} << 32) | (std::uint64_t{value} + 1);
    std::size_t i = hash & mask;
    while (slots_[i] != target) {
      if (slots_[i] == 0) return;
      i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe chain unbroken.
    for (std::size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
      const std::uint64_t s = slots_[j];
      if (s == 0) break;
      const std::size_t home = static_cast<std::uint32_t>(s >> 32) & mask;
      const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (between) continue;
      slots_[i] = s;
      i = j;
    }
    slots_[i] = 0;
    --count_;
  }

  void reserve(std::size_t count) {
    while (too_full(count, slots_.size())) grow();
  }

 private:
  // Up to three quarters full: the document's largest tables hold a slot per cell, and probes
  // over eight-byte slots stay within a cache line or two at that load.
  static bool too_full(std::size_t count, std::size_t slots) { return count * 4 > slots * 3; }
  static std::uint32_t value(std::uint64_t s) { return static_cast<std::uint32_t>(s) - 1; }
  static void place(std::vector<std::uint64_t>& slots, std::uint64_t s) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = static_cast<std::uint32_t>(s >> 32) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = s;
  }
  void grow() {
    std::vector<std::uint64_t> bigger(slots_.empty() ? 16 : slots_.size() * 2, 0);
    for (std::uint64_t s : slots_) {
      if (s != 0) place(bigger, s);
    }
    slots_.swap(bigger);
  }

  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace zarn::crdt::detail
