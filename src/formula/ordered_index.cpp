#include <cmath>

#include "formula/range_caches.h"
#include "model/unicode.h"

namespace quillo {

namespace {

// Appends `value` at `position` when it is a new running maximum (or minimum).
template <class T, class Less>
void note(std::vector<T>& records, std::uint64_t position, const auto& value, Less less) {
  if (records.empty() || less(records.back().value, value)) records.push_back({position, value});
}

// The first record whose value is beyond `key`: records are strictly monotone in value.
template <class T, class Beyond>
std::uint64_t first_beyond(const std::vector<T>& records, std::uint64_t length, Beyond beyond) {
  std::size_t lo = 0, hi = records.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (beyond(records[mid].value)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo == records.size() ? length : records[lo].position;
}

}  // namespace

OrderedIndex::OrderedIndex(const std::vector<std::pair<std::uint64_t, const CellValue*>>& stored,
                           std::uint64_t length)
    : length_(length), first_nan_(length) {
  static const CellValue kEmpty;
  const auto add = [&](std::uint64_t position, const CellValue& value) {
    if (const auto x = value_to_number(value); !x) {
      all_numbers_ = false;
    } else if (std::isnan(*x)) {
      first_nan_ = std::min(first_nan_, position);
    } else {
      note(number_maxima_, position, *x, [](double a, double b) { return a < b; });
      note(number_minima_, position, *x, [](double a, double b) { return b < a; });
    }
    const std::string text = to_lower_full(value_to_text(value));
    note(text_maxima_, position, text,
         [](const std::string& a, const std::string& b) { return a < b; });
    note(text_minima_, position, text,
         [](const std::string& a, const std::string& b) { return b < a; });
  };
  // Of a run of empty cells only the first can change a running extreme.
  std::uint64_t next = 0;
  for (const auto& [position, value] : stored) {
    if (position > next) add(next, kEmpty);
    add(position, *value);
    next = position + 1;
  }
  if (length > next) add(next, kEmpty);
}

std::optional<std::uint64_t> OrderedIndex::stop(const CellValue& key, bool ascending) const {
  if (const auto k = value_to_number(key)) {
    if (!all_numbers_) return std::nullopt;
    // A NaN key passes no cell; a NaN cell passes no key.
    if (std::isnan(*k)) return 0;
    const double x = *k;
    const std::uint64_t at =
        ascending ? first_beyond(number_maxima_, length_, [x](double v) { return v > x; })
                  : first_beyond(number_minima_, length_, [x](double v) { return v < x; });
    return std::min(at, first_nan_);
  }
  const std::string k = to_lower_full(value_to_text(key));
  return ascending
             ? first_beyond(text_maxima_, length_, [&](const std::string& v) { return v > k; })
             : first_beyond(text_minima_, length_, [&](const std::string& v) { return v < k; });
}

}  // namespace quillo
