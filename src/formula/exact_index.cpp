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

template <class Key>
void keep_first(std::unordered_map<Key, std::uint64_t>& map, Key key, std::uint64_t position) {
  map.try_emplace(std::move(key), position);
}

void take_earlier(std::optional<std::uint64_t>& best, std::optional<std::uint64_t> other) {
  if (other && (!best || *other < *best)) best = other;
}

template <class Map, class Key>
std::optional<std::uint64_t> lookup(const Map& map, const Key& key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// values_equal(key, cell): equal numbers when both have one, else equal folded texts.
void ExactIndex::add(std::uint64_t position, const CellValue& value) {
  std::string text = fold_ascii(value_to_text(value));
  if (const auto x = value_to_number(value)) {
    if (!std::isnan(*x)) keep_first(numbers_, *x == 0 ? 0.0 : *x, position);
  } else {
    keep_first(texts_no_number_, text, position);
  }
  keep_first(texts_, std::move(text), position);
}

std::optional<std::uint64_t> ExactIndex::find(const CellValue& key) const {
  const std::string text = fold_ascii(value_to_text(key));
  const auto x = value_to_number(key);
  if (!x) return lookup(texts_, text);
  std::optional<std::uint64_t> best;
  if (!std::isnan(*x)) best = lookup(numbers_, *x == 0 ? 0.0 : *x);
  take_earlier(best, lookup(texts_no_number_, text));
  return best;
}

}  // namespace quillo
