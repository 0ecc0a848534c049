/*
 * Keeps search entries in a string arena that holds each entry's seven texts back to back, a
 * vector of fixed-size slot records pointing into that arena, and a linearly probed table of slot
 * numbers keyed by each key's hash. add takes a freed slot or appends one, writes the texts and
 * files the slot in the table. replace and erase leave the old bytes as counted garbage and may
 * then compact the arena. find and the accessors read back through part.
 */
#include "runtime/ui/search_catalog_store.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>

namespace zarn::ui::search::provider {

namespace {

using Slot = SearchEntryStore::Slot;

// Table positions hold slot + 1, so a zero position is free even though slot 0 exists.
constexpr Slot kEmpty = 0;
constexpr Slot kTombstone = std::numeric_limits<Slot>::max();
// Garbage is collected once it is at least this large and half the arena, so the work of a
// compaction stays in proportion to the changes that made the garbage.
constexpr std::size_t kCompactAbove = std::size_t{1} << 20;

std::uint64_t hash_key(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

// Texts too long for a uint32 are cut to that length here, and write appends only that prefix, so
// stored lengths match the arena bytes.
std::uint32_t length_of(std::string_view text) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// Parts follow entry.at in enum order, so a part starts after all earlier lengths: with a 5-byte
// key and 5-byte normalised text, the category starts at at + 10.
std::string_view SearchEntryStore::part(Slot slot, Part which) const {
  const Entry& entry = slots_[slot];
  std::uint64_t at = entry.at;
  for (std::size_t i = 0; i < which; ++i) at += entry.length[i];
  return std::string_view(arena_).substr(at, entry.length[which]);
}

std::size_t SearchEntryStore::probe(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = table_.size() - 1;
  std::optional<std::size_t> reusable;
  // Stops at the first empty position and returns the first tombstone passed on the way, if any,
  // so add reuses it; comparing stored hashes first avoids most key reads.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot held = table_[i];
    if (held == kEmpty) return reusable.value_or(i);
    if (held == kTombstone) {
      if (!reusable) reusable = i;
    } else if (slots_[held - 1].hash == hash && this->key(held - 1) == key) {
      return i;
    }
  }
}

void SearchEntryStore::grow_table() {
  // Only live slots are reinserted, so every tombstone is dropped; e.g. 8 live entries give (8 +
  // 1) * 4 = 36, rounded up to 64 positions.
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, (live_ + 1) * 4));
  table_.assign(size, kEmpty);
  table_used_ = 0;
  const std::size_t mask = size - 1;
  for (Slot slot = 0; slot < slots_.size(); ++slot) {
    if (!slots_[slot].live) continue;
    std::size_t i = slots_[slot].hash & mask;
    while (table_[i] != kEmpty) i = (i + 1) & mask;
    table_[i] = slot + 1;
    ++table_used_;
  }
}

std::optional<Slot> SearchEntryStore::find(std::string_view key) const {
  if (table_.empty()) return std::nullopt;
  const Slot held = table_[probe(key, hash_key(key))];
  if (held == kEmpty || held == kTombstone) return std::nullopt;
  return held - 1;
}

void SearchEntryStore::write(Entry& entry, std::string_view key, std::string_view normalized,
                             const SearchResult& result) {
  const std::string_view parts[kParts] = {key,
                                          normalized,
                                          result.category,
                                          result.title,
                                          result.address,
                                          result.subtitle ? *result.subtitle : std::string_view(),
                                          result.detail ? *result.detail : std::string_view()};
  entry.at = arena_.size();
  for (std::size_t i = 0; i < kParts; ++i) {
    entry.length[i] = length_of(parts[i]);
    arena_.append(parts[i].substr(0, entry.length[i]));
  }
  entry.score = result.score;
  entry.has_subtitle = result.subtitle.has_value();
  entry.has_detail = result.detail.has_value();
}

void SearchEntryStore::release_bytes(const Entry& entry) {
  for (std::uint32_t length : entry.length) garbage_ += length;
}

void SearchEntryStore::compact_arena() {
  // With a 3 MiB arena holding 1.5 MiB of garbage both conditions pass; live entries are then
  // copied in slot order and each at is repointed.
  if (garbage_ < kCompactAbove || garbage_ * 2 < arena_.size()) return;
  std::string kept;
  kept.reserve(arena_.size() - garbage_);
  for (Entry& entry : slots_) {
    if (!entry.live) continue;
    std::uint64_t bytes = 0;
    for (std::uint32_t length : entry.length) bytes += length;
    const std::uint64_t at = kept.size();
    kept.append(std::string_view(arena_).substr(entry.at, bytes));
    entry.at = at;
  }
  arena_ = std::move(kept);
  garbage_ = 0;
}

Slot SearchEntryStore::add(std::string_view key, std::string_view normalized,
                           const SearchResult& result, std::uint64_t sequence) {
  // Keeps non-empty positions, tombstones included, at no more than half the table: with 16
  // positions and 8 used, (8 + 1) * 2 = 18 > 16 rebuilds first.
  if ((table_used_ + 1) * 2 > table_.size()) grow_table();
  Slot slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<Slot>(slots_.size());
    slots_.emplace_back();
  }
  Entry& entry = slots_[slot];
  entry = Entry{};
  entry.hash = hash_key(key);
  entry.sequence = sequence;
  entry.live = true;
  write(entry, key, normalized, result);
  const std::size_t at = probe(key, entry.hash);
  // probe may return a reused tombstone, which already counts as used.
  if (table_[at] == kEmpty) ++table_used_;
  table_[at] = slot + 1;
  ++live_;
  return slot;
}

void SearchEntryStore::replace(Slot slot, std::string_view normalized, const SearchResult& result) {
  Entry& entry = slots_[slot];
  // The key is copied out first: appending a view of the arena to the arena may move it.
  const std::string key(this->key(slot));
  release_bytes(entry);
  write(entry, key, normalized, result);
  compact_arena();
}

void SearchEntryStore::erase(Slot slot) {
  Entry& entry = slots_[slot];
  // The key is live, so probe lands on its own position; a tombstone instead of empty keeps later
  // keys in the same run reachable, and it stays counted in table_used_ until grow_table.
  table_[probe(key(slot), entry.hash)] = kTombstone;
  release_bytes(entry);
  entry.live = false;
  free_.push_back(slot);
  --live_;
  compact_arena();
}

bool SearchEntryStore::holds(Slot slot, std::string_view normalized,
                             const SearchResult& result) const {
  const Entry& entry = slots_[slot];
  // The presence flags are compared before the optional texts, so an absent subtitle and an empty
  // one differ.
  return part(slot, kNormalized) == normalized && entry.score == result.score &&
         part(slot, kCategory) == result.category && part(slot, kTitle) == result.title &&
         part(slot, kAddress) == result.address &&
         entry.has_subtitle == result.subtitle.has_value() &&
         (!entry.has_subtitle || part(slot, kSubtitle) == *result.subtitle) &&
         entry.has_detail == result.detail.has_value() &&
         (!entry.has_detail || part(slot, kDetail) == *result.detail);
}

SearchResult SearchEntryStore::result(Slot slot) const {
  const Entry& entry = slots_[slot];
  SearchResult out;
  out.category = part(slot, kCategory);
  out.title = part(slot, kTitle);
  out.address = part(slot, kAddress);
  if (entry.has_subtitle) out.subtitle = std::string(part(slot, kSubtitle));
  if (entry.has_detail) out.detail = std::string(part(slot, kDetail));
  out.score = entry.score;
  return out;
}

}  // namespace zarn::ui::search::provider
