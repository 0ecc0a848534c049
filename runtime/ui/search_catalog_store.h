#pragma once
// The entries of a search catalogue, stored so that a workbook's worth of them is cheap to build
// and to free: every text of every entry sits in one arena, each entry is a fixed-size slot,
// and keys are found through an open-addressed table of slot numbers. A hundred thousand
// entries are then a handful of allocations instead of several per entry. Not locked: the
// catalogue that owns it is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/search_catalog.h"

namespace zarn::ui::search::provider {

class SearchEntryStore {
 public:
  using Slot = std::uint32_t;

  std::optional<Slot> find(std::string_view key) const;
  // Stores a new entry; the key must not be stored yet.
  Slot add(std::string_view key, std::string_view normalized, const SearchResult& result,
           std::uint64_t sequence);
  // Gives a stored entry new texts, keeping its key, sequence and slot.
  void replace(Slot slot, std::string_view normalized, const SearchResult& result);
  void erase(Slot slot);

  // The normalised text and the result equal those stored in `slot`.
  bool holds(Slot slot, std::string_view normalized, const SearchResult& result) const;

  std::size_t size() const { return live_; }
  // Slots are numbered below this; some of them may be free.
  Slot slot_end() const { return static_cast<Slot>(slots_.size()); }
  bool is_live(Slot slot) const { return slots_[slot].live; }
  std::string_view key(Slot slot) const { return part(slot, kKey); }
  std::string_view normalized(Slot slot) const { return part(slot, kNormalized); }
  std::uint64_t sequence(Slot slot) const { return slots_[slot].sequence; }
  SearchResult result(Slot slot) const;

  // A mark for the caller's sweeps over every entry.
  std::uint32_t mark(Slot slot) const { return slots_[slot].mark; }
  void set_mark(Slot slot, std::uint32_t mark) { slots_[slot].mark = mark; }

 private:
  enum Part : std::size_t { kKey, kNormalized, kCategory, kTitle, kAddress, kSubtitle, kDetail };
  static constexpr std::size_t kParts = 7;

  struct Entry {
    std::uint64_t at = 0;  // first byte of the key in the arena; the other parts follow it
    std::uint64_t sequence = 0;
    std::uint64_t hash = 0;  // of the key
    double score = 0.0;
    std::array<std::uint32_t, kParts> length{};
    std::uint32_t mark = 0;
    bool live = false;
    bool has_subtitle = false;
    bool has_detail = false;
  };

  std::string_view part(Slot slot, Part which) const;
  // Appends the texts of an entry to the arena and points `entry` at them.
  void write(Entry& entry, std::string_view key, std::string_view normalized,
             const SearchResult& result);
  void release_bytes(const Entry& entry);
  void compact_arena();
  // The table position holding `slot`'s key, or where `key` would go.
  std::size_t probe(std::string_view key, std::uint64_t hash) const;
  void grow_table();

  std::string arena_;
  std::size_t garbage_ = 0;  // arena bytes of replaced and erased entries
  std::vector<Entry> slots_;
  std::vector<Slot> free_;
  std::size_t live_ = 0;
  // Slot + 1 per position; 0 is empty, kTombstone was erased.
  std::vector<Slot> table_;
  std::size_t table_used_ = 0;  // positions not empty
};

}  // namespace zarn::ui::search::provider
