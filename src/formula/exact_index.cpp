#include <algorithm>
#include <bit>
#include <cmath>

#include "formula/range_caches.h"

namespace quillo {

namespace {

// Lookups compare texts with A-Z folded.
std::string fold_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void keep_first(std::unordered_map<std::string, std::uint64_t>& map, std::string key,
                std::uint64_t position) {
  map.try_emplace(std::move(key), position);
}

// kNotFound is above every position, so the earlier of two finds is the smaller.
void take_earlier(std::uint64_t& best, std::uint64_t other) {
  best = std::min(best, other);
}

std::uint64_t lookup(const std::unordered_map<std::string, std::uint64_t>& map,
                     const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? ExactIndex::kNotFound : it->second;
}

// A NaN, which the number table never holds, marks its free slots.
constexpr std::uint64_t kFreeSlot = 0x7FF8000000000001ull;

std::uint64_t number_bits(double x) {
  return std::bit_cast<std::uint64_t>(x == 0 ? 0.0 : x);
}

// Numbers of a column often differ only in their high bits: mix them all into the low ones.
std::size_t number_hash(std::uint64_t bits) {
  bits ^= bits >> 33;
  bits *= 0xFF51AFD7ED558CCDull;
  bits ^= bits >> 33;
  return static_cast<std::size_t>(bits);
}

}  // namespace

void ExactIndex::rehash_numbers(std::size_t slots) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> old(slots, {kFreeSlot, 0});
  old.swap(number_slots_);
  number_count_ = 0;
  for (const auto& [b, p] : old) {
    if (b != kFreeSlot) insert_number(b, p);
  }
}

void ExactIndex::reserve(std::size_t cells) {
  std::size_t slots = 16;
  while (4 * cells > 3 * slots) slots *= 2;
  if (slots > number_slots_.size()) rehash_numbers(slots);
  numbers_.reserve(cells);
}

// Linear probing, at most three quarters full.
void ExactIndex::insert_number(std::uint64_t bits, std::uint64_t position) {
  if (4 * (number_count_ + 1) > 3 * number_slots_.size()) {
    rehash_numbers(std::max<std::size_t>(16, number_slots_.size() * 2));
  }
  const std::size_t mask = number_slots_.size() - 1;
  for (std::size_t i = number_hash(bits) & mask;; i = (i + 1) & mask) {
    auto& slot = number_slots_[i];
    if (slot.first == bits) return;  // the first cell with this number stays
    if (slot.first == kFreeSlot) {
      slot = {bits, position};
      ++number_count_;
      return;
    }
  }
}

std::uint64_t ExactIndex::find_number(double x) const {
  if (number_slots_.empty() || std::isnan(x)) return kNotFound;
  const std::uint64_t bits = number_bits(x);
  const std::size_t mask = number_slots_.size() - 1;
  for (std::size_t i = number_hash(bits) & mask;; i = (i + 1) & mask) {
    const auto& slot = number_slots_[i];
    if (slot.first == bits) return slot.second;
    if (slot.first == kFreeSlot) return kNotFound;
  }
}

// values_equal(key, cell): equal numbers when both have one, else equal folded texts. Each cell
// lies in one of two parts, with a number or without, so the first equal cell is the earlier
// of the first found in each part.
void ExactIndex::add(std::uint64_t position_along, std::size_t slot, const CellValue& value) {
  const std::uint64_t position = position_along << 32 | slot;
  if (double x; read_number(value, x)) {
    if (!std::isnan(x)) insert_number(number_bits(x), position);
    if (value.is_number()) {
      numbers_.emplace_back(position, x);
    } else {
      keep_first(other_numbered_texts_, fold_ascii(value_to_text(value)), position);
    }
  } else {
    keep_first(texts_no_number_, fold_ascii(value_to_text(value)), position);
  }
}

std::uint64_t ExactIndex::find_any(const CellValue& key) const {
  if (double x; read_number(key, x)) {
    std::uint64_t best = find_number(x);
    if (!texts_no_number_.empty()) {
      take_earlier(best, lookup(texts_no_number_, fold_ascii(value_to_text(key))));
    }
    return best;
  }
  const std::string text = fold_ascii(value_to_text(key));
  if (!number_texts_built_) {
    for (const auto& [position, x] : numbers_) {
      keep_first(number_texts_, fold_ascii(general_number_text(x)), position);
    }
    number_texts_built_ = true;
  }
  std::uint64_t best = lookup(texts_no_number_, text);
  take_earlier(best, lookup(number_texts_, text));
  take_earlier(best, lookup(other_numbered_texts_, text));
  return best;
}

}  // namespace quillo
