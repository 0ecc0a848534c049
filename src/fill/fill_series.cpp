/*
 * Decides how a fill continues a block of source cells, and makes the copies used when no series
 * rule fits. fill_series checks the sources for a formula first, because a formula anywhere forces
 * copies for the whole block. Otherwise it tries the series rules in a fixed order and falls back
 * to copies. A copy moves formula references by the block size times the repetition number, and
 * the offsets saturate at the 64-bit limits.
 */
#include "fill/fill_series.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fill/series_rules.h"
#include "formula/references.h"
#include "model/unicode.h"

namespace quillo {
namespace {

constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinOffset = std::numeric_limits<std::int64_t>::min();

// Where the "=" of a formula input is, past its leading white space.
std::optional<std::size_t> formula_start(std::string_view raw) {
  // The offset comes from the trimmed view's pointer, so "  =A1" gives 2.
  const std::string_view trimmed = trim_white_space(raw);
  if (!trimmed.starts_with('=')) return std::nullopt;
  return static_cast<std::size_t>(trimmed.data() - raw.data());
}

std::int64_t saturating_multiply(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  // On overflow, the sign of the true product picks the limit.
  return (a < 0) == (b < 0) ? kMaxOffset : kMinOffset;
}

// n × (k div n + 1): the block's size times the number of the repetition.
std::int64_t repeat_distance(std::size_t n, std::size_t k) {
  // With n = 3 and k = 4: 3 × (4 div 3 + 1) = 6, so cell 4 repeats source 1 six cells further on.
  // An overflowing distance, or one beyond int64, saturates to the maximum.
  std::size_t distance = 0;
  if (__builtin_mul_overflow(n, k / n + 1, &distance) ||
      distance > static_cast<std::size_t>(kMaxOffset)) {
    return kMaxOffset;
  }
  return static_cast<std::int64_t>(distance);
}

std::string copied_raw(const std::string& raw, std::int64_t dc, std::int64_t dr) {
  const auto start = formula_start(raw);
  if (!start) return raw;
  // Leading white space stays; the formula behind it moves like any other.
  return raw.substr(0, *start) +
         shift_formula_references(std::string_view(raw).substr(*start), dc, dr);
}

}  // namespace

void reserve_fill_cells(std::vector<FillCell>& cells, std::size_t count) {
  // At most 2^20 cells are reserved up front, so a huge count allocates nothing in advance;
  // push_back still grows the vector past that.
  constexpr std::size_t kEagerReserve = 1u << 20;
  cells.reserve(count < kEagerReserve ? count : kEagerReserve);
}

std::vector<FillCell> copy_fill_sources(std::span<const FillSource> sources, std::size_t count,
                                        std::int64_t column_step, std::int64_t row_step) {
  std::vector<FillCell> cells;
  // This guard keeps k % n from dividing by zero.
  if (sources.empty()) return cells;
  reserve_fill_cells(cells, count);
  const std::size_t n = sources.size();
  for (std::size_t k = 0; k < count; ++k) {
    const FillSource& source = sources[k % n];
    const std::int64_t distance = repeat_distance(n, k);
    cells.push_back({copied_raw(source.raw, saturating_multiply(distance, column_step),
                                saturating_multiply(distance, row_step)),
                     source.format});
  }
  return cells;
}

std::vector<FillCell> fill_series(std::span<const FillSource> sources, std::size_t count,
                                  std::int64_t column_step, std::int64_t row_step) {
  if (sources.empty() || count == 0) return {};
  for (const FillSource& source : sources) {
    // One formula among the sources makes every cell a copy before any series rule sees them.
    if (formula_start(source.raw)) {
      return copy_fill_sources(sources, count, column_step, row_step);
    }
  }
  using Rule = std::optional<std::vector<FillCell>> (*)(std::span<const FillSource>, std::size_t);
  // The first rule that returns cells wins, so the order decides between rules that could both
  // fit. number_series runs before trailing_number_series so numeric sources fill as numbers.
  constexpr Rule kRules[] = {number_series, date_series, list_series, trailing_number_series};
  for (const Rule rule : kRules) {
    if (auto cells = rule(sources, count)) return std::move(*cells);
  }
  // No rule fits. Non-formula raw inputs come back unchanged from copied_raw, so this repeats the
  // block.
  return copy_fill_sources(sources, count, column_step, row_step);
}

}  // namespace quillo
