#pragma once
// Maps keyed by cell: the shape in which a sheet's inputs and formats travel.
//
// Entries lie densely in one vector, in the order they were inserted, so that a walk over a
// sheet of millions of cells reads memory in sequence; an open-addressing table of 32-bit
// positions finds an entry by its cell. Unlike a node-based map, entries move: inserting may
// move all of them and erasing moves the last entry into the hole, so references, pointers and
// iterators into the map do not survive an insertion or an erasure (assigning to an existing
// entry moves nothing). `relocations()` tells holders of views when to take them again.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/cell_address.h"
#include "model/number_format.h"

namespace quillo {

template <class Value>
class CellMap {
 public:
  using key_type = CellCoord;
  using mapped_type = Value;
  using value_type = std::pair<const CellCoord, Value>;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = value_type&;
  using const_reference = const value_type&;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  // Erasing moves an entry with its move constructor after destroying the one in the hole.
  static_assert(std::is_nothrow_move_constructible_v<Value>);

  CellMap() = default;
  CellMap(std::initializer_list<value_type> entries) { insert(entries.begin(), entries.end()); }
  template <class It>
  CellMap(It first, It last) {
    insert(first, last);
  }
  CellMap(const CellMap&) = default;
  CellMap(CellMap&&) noexcept = default;
  // Entries with a const key cannot be assigned one by one: the copy replaces them all.
  CellMap& operator=(const CellMap& other) {
    if (this != &other) {
      CellMap copy(other);
      swap(copy);
    }
    return *this;
  }
  CellMap& operator=(CellMap&& other) noexcept {
    CellMap moved(std::move(other));
    swap(moved);
    return *this;
  }

  void swap(CellMap& other) noexcept {
    entries_.swap(other.entries_);
    table_.swap(other.table_);
    std::swap(relocations_, other.relocations_);
    ++relocations_;
    ++other.relocations_;
  }
  friend void swap(CellMap& a, CellMap& b) noexcept { a.swap(b); }

  iterator begin() noexcept { return entries_.data(); }
  iterator end() noexcept { return entries_.data() + entries_.size(); }
  const_iterator begin() const noexcept { return entries_.data(); }
  const_iterator end() const noexcept { return entries_.data() + entries_.size(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  bool empty() const noexcept { return entries_.empty(); }
  size_type size() const noexcept { return entries_.size(); }

  // Grows both the entries and the table for `count` entries at once.
  void reserve(size_type count) {
    if (count > entries_.capacity()) {
      entries_.reserve(count);
      ++relocations_;
    }
    if (count > table_limit()) rebuild_table(table_size_for(count));
  }

  void clear() noexcept {
    entries_.clear();
    std::fill(table_.begin(), table_.end(), kEmpty);
    ++relocations_;
  }

  iterator find(CellCoord cell) {
    const std::uint32_t at = position_of(cell);
    return at == kEmpty ? end() : begin() + at;
  }
  const_iterator find(CellCoord cell) const {
    const std::uint32_t at = position_of(cell);
    return at == kEmpty ? end() : begin() + at;
  }
  bool contains(CellCoord cell) const { return position_of(cell) != kEmpty; }
  size_type count(CellCoord cell) const { return contains(cell) ? 1 : 0; }

  // The entry of a cell that must be present: a missing one is a fault of the caller.
  Value& at(CellCoord cell) { return entries_[checked_position(cell)].second; }
  const Value& at(CellCoord cell) const { return entries_[checked_position(cell)].second; }

  Value& operator[](CellCoord cell) { return try_emplace(cell).first->second; }

  template <class... Args>
  std::pair<iterator, bool> try_emplace(CellCoord cell, Args&&... args) {
    const std::size_t slot = slot_for_insert(cell);
    if (table_[slot] != kEmpty) return {begin() + table_[slot], false};
    return {append(slot, cell, std::forward<Args>(args)...), true};
  }
  template <class... Args>
  std::pair<iterator, bool> emplace(CellCoord cell, Args&&... args) {
    return try_emplace(cell, std::forward<Args>(args)...);
  }
  std::pair<iterator, bool> emplace(const value_type& entry) {
    return try_emplace(entry.first, entry.second);
  }
  std::pair<iterator, bool> emplace(value_type&& entry) {
    return try_emplace(entry.first, std::move(entry.second));
  }
  template <class First, class Second>
  std::pair<iterator, bool> emplace(std::pair<First, Second>&& entry) {
    return try_emplace(entry.first, std::move(entry.second));
  }
  std::pair<iterator, bool> insert(const value_type& entry) { return emplace(entry); }
  std::pair<iterator, bool> insert(value_type&& entry) { return emplace(std::move(entry)); }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) emplace(*first);
  }
  template <class V>
  std::pair<iterator, bool> insert_or_assign(CellCoord cell, V&& value) {
    auto [it, inserted] = try_emplace(cell, std::forward<V>(value));
    if (!inserted) it->second = std::forward<V>(value);
    return {it, inserted};
  }

  // Answers the iterator at the erased entry's place, which now holds the entry that was last
  // (or end()), so that `it = map.erase(it)` visits every remaining entry once.
  iterator erase(const_iterator it) {
    const auto at = static_cast<std::uint32_t>(it - begin());
    remove_from_table(find_slot(it->first));
    const auto last = static_cast<std::uint32_t>(entries_.size() - 1);
    if (at != last) {
      // The last entry's slot is found before it moves, while its key is still readable there.
      table_[find_slot(entries_[last].first)] = at;
      value_type* hole = entries_.data() + at;
      std::destroy_at(hole);
      std::construct_at(hole, std::move(entries_[last]));
    }
    entries_.pop_back();
    ++relocations_;
    return begin() + at;
  }
  size_type erase(CellCoord cell) {
    const auto it = find(cell);
    if (it == end()) return 0;
    erase(it);
    return 1;
  }
  template <class Predicate>
  friend size_type erase_if(CellMap& map, Predicate predicate) {
    const size_type before = map.size();
    for (auto it = map.begin(); it != map.end();) {
      if (predicate(std::as_const(*it))) {
        it = map.erase(it);
      } else {
        ++it;
      }
    }
    return before - map.size();
  }

  // Counts the changes that moved entries in memory; views into the entries stay valid as long
  // as it does not change.
  std::uint64_t relocations() const noexcept { return relocations_; }

  // Equal entries, in any order.
  friend bool operator==(const CellMap& a, const CellMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [cell, value] : a) {
      const auto other = b.find(cell);
      if (other == b.end() || !(other->second == value)) return false;
    }
    return true;
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  // Tables are at most four fifths full: short probes, about five bytes per entry.
  static std::size_t table_size_for(std::size_t count) {
    return std::max<std::size_t>(8, count + count / 4 + 1);
  }
  std::size_t table_limit() const { return table_.size() - table_.size() / 5; }

  // Multiplicative hashing; the product's high bits pick the slot, for any table size.
  std::size_t home(CellCoord cell) const {
    const std::uint64_t h = (std::uint64_t{cell.row} << 32 | cell.col) * 0x9E3779B97F4A7C15ull;
    __extension__ using Wide = unsigned __int128;
    return static_cast<std::size_t>((static_cast<Wide>(h) * table_.size()) >> 64);
  }
  std::size_t next(std::size_t slot) const { return slot + 1 == table_.size() ? 0 : slot + 1; }

  std::uint32_t position_of(CellCoord cell) const {
    if (table_.empty()) return kEmpty;
    for (std::size_t slot = home(cell);; slot = next(slot)) {
      const std::uint32_t at = table_[slot];
      if (at == kEmpty || entries_[at].first == cell) return at;
    }
  }
  // The slot of a cell that is present.
  std::size_t find_slot(CellCoord cell) const {
    std::size_t slot = home(cell);
    while (entries_[table_[slot]].first != cell) slot = next(slot);
    return slot;
  }
  // The slot that holds the cell, or the empty slot where it would go, with room to add it.
  std::size_t slot_for_insert(CellCoord cell) {
    if (entries_.size() + 1 > table_limit()) {
      rebuild_table(
          table_size_for(std::max<std::size_t>(entries_.size() + 1, entries_.size() * 2)));
    }
    std::size_t slot = home(cell);
    while (table_[slot] != kEmpty && entries_[table_[slot]].first != cell) slot = next(slot);
    return slot;
  }

  template <class... Args>
  iterator append(std::size_t slot, CellCoord cell, Args&&... args) {
    if (entries_.size() == entries_.capacity()) ++relocations_;
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(cell),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    table_[slot] = static_cast<std::uint32_t>(entries_.size() - 1);
    return end() - 1;
  }

  void rebuild_table(std::size_t slots) {
    table_.assign(slots, kEmpty);
    for (std::size_t at = 0; at < entries_.size(); ++at) {
      std::size_t slot = home(entries_[at].first);
      while (table_[slot] != kEmpty) slot = next(slot);
      table_[slot] = static_cast<std::uint32_t>(at);
    }
  }

  // Linear probing without tombstones: later entries of the run shift back into the hole.
  void remove_from_table(std::size_t hole) {
    for (std::size_t slot = next(hole);; slot = next(slot)) {
      const std::uint32_t at = table_[slot];
      if (at == kEmpty) break;
      const std::size_t want = home(entries_[at].first);
      // Movable when its home does not lie cyclically within (hole, slot].
      const bool stays =
          hole <= slot ? (hole < want && want <= slot) : (hole < want || want <= slot);
      if (!stays) {
        table_[hole] = at;
        hole = slot;
      }
    }
    table_[hole] = kEmpty;
  }

  std::uint32_t checked_position(CellCoord cell) const {
    const std::uint32_t at = position_of(cell);
    if (at == kEmpty) {
      std::fputs("CellMap::at: the cell is in the map\n", stderr);
      std::abort();
    }
    return at;
  }

  std::vector<value_type> entries_;
  std::vector<std::uint32_t> table_;
  std::uint64_t relocations_ = 0;
};

// The number formats that cells carry themselves (General is never stored).
using FormatMap = CellMap<NumberFormat>;

}  // namespace quillo
