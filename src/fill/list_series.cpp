/*
 * Continues month and day names round their list. list_series trims each source's display text and
 * finds the first list in which every text matches a name, ignoring ASCII case. It takes a common
 * step from the matched indices and writes names from that list, each with the format of the
 * source at the same position in the block. It gives nothing when no list matches all sources.
 */
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "fill/series_rules.h"
#include "model/unicode.h"

namespace quillo {
namespace {

constexpr std::array<std::string_view, 12> kShortMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kLongMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed",
                                                        "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// In the order they are tried: "May" is a short month before it is a long one.
constexpr std::array<std::span<const std::string_view>, 4> kLists = {kShortMonths, kLongMonths,
                                                                     kShortDays, kLongDays};

// Only ASCII letters fold; every other byte compares as it is.
char ascii_fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_fold(a[i]) != ascii_fold(b[i])) return false;
  }
  return true;
}

std::optional<std::size_t> index_in(std::span<const std::string_view> list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (equal_ignoring_ascii_case(list[i], text)) return i;
  }
  return std::nullopt;
}

// The common step through the list, 1 when the sources have none or it is zero.
std::size_t list_step(std::span<const std::size_t> indices, std::size_t length) {
  if (indices.size() < 2) return 1;
  const auto difference = [&](std::size_t j) {
    // Adding length before subtracting keeps the unsigned difference from wrapping: "Dec" (11) to
    // "Jan" (0) gives (0 + 12 − 11) % 12 = 1.
    return (indices[j + 1] + length - indices[j]) % length;
  };
  const std::size_t step = difference(0);
  // A repeated name gives step 0, which becomes 1, so "Mon", "Mon" continues "Tue", "Wed".
  if (step == 0) return 1;
  for (std::size_t j = 1; j + 1 < indices.size(); ++j) {
    // Uneven steps such as "Jan", "Feb", "Apr" also fall back to 1.
    if (difference(j) != step) return 1;
  }
  return step;
}

}  // namespace

// Month and day names, continued round their list and spelled as the list spells them.
std::optional<std::vector<FillCell>> list_series(std::span<const FillSource> sources,
                                                 std::size_t count) {
  std::vector<std::string> texts;
  texts.reserve(sources.size());
  for (const FillSource& source : sources) {
    texts.emplace_back(trim_white_space(cell_display_text(source)));
  }
  for (const auto list : kLists) {
    std::vector<std::size_t> indices;
    indices.reserve(texts.size());
    for (const std::string& text : texts) {
      const auto index = index_in(list, text);
      // Stopping early leaves indices shorter than texts, and the next check skips this list.
      if (!index) break;
      indices.push_back(*index);
    }
    if (indices.size() != texts.size()) continue;
    const std::size_t length = list.size();
    const std::size_t step = list_step(indices, length);
    const std::size_t n = sources.size();
    std::vector<FillCell> cells;
    reserve_fill_cells(cells, count);
    for (std::size_t k = 0; k < count; ++k) {
      // Reduced first, so a huge k cannot overflow.
      const std::size_t index = (indices.back() + step * ((k % length + 1) % length)) % length;
      // The text is spelled as the list spells it, so "jan" continues as "Feb".
      cells.push_back({std::string(list[index]), sources[k % n].format});
    }
    return cells;
  }
  return std::nullopt;
}

}  // namespace quillo
