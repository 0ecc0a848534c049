#pragma once
// What one recalculation remembers about ranges whose cells have all reached their final
// values: running sums (so running totals are linear) and exact-match indexes of lookup lines.
// Nothing is remembered about a range while one of its cells is still under evaluation.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formula/cell_range.h"
#include "formula/done_tally.h"
#include "model/cell_key.h"
#include "model/cell_value.h"

namespace quillo {

struct CellRangeHash {
  std::size_t operator()(const CellRange& r) const noexcept {
    std::uint64_t x = column_major_key(r.c0, r.r0) * 0x9E3779B97F4A7C15ull;
    x ^= column_major_key(r.c1, r.r1) + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2);
    return static_cast<std::size_t>(x ^ (x >> 29));
  }
};
struct CellRangeEqual {
  bool operator()(const CellRange& a, const CellRange& b) const noexcept {
    return a.c0 == b.c0 && a.r0 == b.r0 && a.c1 == b.c1 && a.r1 == b.r1;
  }
};
template <class Value>
using RangeMap = std::unordered_map<CellRange, Value, CellRangeHash, CellRangeEqual>;

// A RangeMap that remembers the entry asked for last: the lookups down a column ask for one
// line over and over. Entries are never erased, so the one remembered stays where it is.
template <class Value>
class RecentRangeMap {
 public:
  RecentRangeMap() = default;
  RecentRangeMap(const RecentRangeMap&) = delete;
  RecentRangeMap& operator=(const RecentRangeMap&) = delete;

  Value& operator[](const CellRange& range) {
    if (recent_ == nullptr || !CellRangeEqual{}(recent_range_, range)) {
      recent_ = &map_[range];
      recent_range_ = range;
    }
    return *recent_;
  }

 private:
  RangeMap<Value> map_;
  CellRange recent_range_{};
  Value* recent_ = nullptr;
};

// SUM of the rows top..last of some columns, added in row-major order from -0.
struct RunningSum {
  std::uint32_t last = 0;
  double sum = -0.0;
  std::optional<FormulaError> error;  // the first error met
};

// The first stored cell of a line equal (as lookups compare) to a key.
class ExactIndex {
 public:
  // Room for `cells` adds without growing.
  void reserve(std::size_t cells);
  // The stored cell at `position` along the line, in `slot`; both are below 2^32, as every
  // line's length and every sheet's count of stored cells is.
  void add(std::uint64_t position, std::size_t slot, const CellValue& value);
  // A stored cell of the line; kNotFound for its position when there is none. Plain numbers,
  // not an optional, whose flag byte is stored and read back whole, which stalls.
  static constexpr std::uint64_t kNotFound = UINT64_MAX;
  struct Cell {
    std::uint64_t position;
    std::size_t slot;
  };
  // The first stored cell equal to `key`. Stored cells only: the caller handles keys that equal
  // an empty cell.
  Cell find(const CellValue& key) const {
    // The usual case, a number against a line without texts, without the frame of the rest.
    const std::uint64_t found =
        key.is_number() && texts_no_number_.empty() ? find_number(key.as_number()) : find_any(key);
    if (found == kNotFound) return {kNotFound, SIZE_MAX};
    return {found >> 32, static_cast<std::size_t>(found & 0xFFFFFFFFu)};
  }

 private:
  // The index holds each cell as its position and slot in one number, ordered as the
  // positions are: the earliest cell is the least.
  [[gnu::noinline]] std::uint64_t find_any(const CellValue& key) const;
  std::uint64_t find_number(double x) const;
  void insert_number(std::uint64_t bits, std::uint64_t position);
  void rehash_numbers(std::size_t slots);

  // Cells with a number other than NaN, by the bits of the number (-0 as 0), open addressing.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> number_slots_;
  std::size_t number_count_ = 0;
  std::unordered_map<std::string, std::uint64_t> texts_no_number_;  // folded, cells without one
  // Cells with a number, whose texts only keys without a number look at: those of numbers are
  // indexed on the first such key, the rest (booleans, texts that read as numbers) at once.
  std::vector<std::pair<std::uint64_t, double>> numbers_;
  mutable std::unordered_map<std::string, std::uint64_t> number_texts_;
  std::unordered_map<std::string, std::uint64_t> other_numbered_texts_;
  mutable bool number_texts_built_ = false;
};

// Where an approximate walk along a line stops: the first cell that is greater than the key
// (ascending walks) or less than it (descending walks), as value_le_ignore_case orders them,
// found among the cells at which the line's running maximum or minimum changes.
class OrderedIndex {
 public:
  // The stored cells of a line of `length` cells, by position, ascending.
  OrderedIndex(const std::vector<std::pair<std::uint64_t, const CellValue*>>& stored,
               std::uint64_t length);
  // The position of the first cell at which the walk stops (`length` when it passes them all);
  // nothing when the index cannot tell, for a key with a number on a line with texts.
  std::optional<std::uint64_t> stop(const CellValue& key, bool ascending) const;

 private:
  template <class T>
  struct Record {
    std::uint64_t position;
    T value;
  };
  std::uint64_t length_ = 0;
  // Cells compared as numbers: every cell has one (an empty cell reads as 0).
  bool all_numbers_ = true;
  std::uint64_t first_nan_ = 0;  // which no comparison passes; length_ when there is none
  std::vector<Record<double>> number_maxima_, number_minima_;
  // Cells compared as lower-cased texts, as every cell is against a key without a number.
  std::vector<Record<std::string>> text_maxima_, text_minima_;
};

struct OrderedLine {
  std::unique_ptr<OrderedIndex> index;
  std::uint32_t lookups = 0;
  std::optional<std::size_t> blocker;  // a formula cell of the line that was not final yet
};

struct LineIndex {
  std::unique_ptr<ExactIndex> index;
  std::uint32_t lookups = 0;
  std::optional<std::size_t> blocker;  // a formula cell of the line that was not final yet
};

// A range laid out by position for conditional aggregates (see criteria_index.h).
class CriteriaTable;
class AlignedTables;
struct CriteriaTableDeleter {
  void operator()(CriteriaTable* table) const;
  void operator()(AlignedTables* tables) const;
};
struct CriteriaTableEntry {
  std::unique_ptr<CriteriaTable, CriteriaTableDeleter> table;
  std::unique_ptr<CriteriaTable, CriteriaTableDeleter> compact;  // stored cells only
  // The stored cells beside those of each range sums are read from (see aligned_tables).
  std::vector<std::unique_ptr<AlignedTables, CriteriaTableDeleter>> aligned;
  std::uint32_t uses = 0;
  bool too_sparse = false;
  std::optional<std::size_t> blocker;  // a formula cell of the range that was not final yet
};

// What the formulas reading one large range have learnt about it (see range_summary.h).
struct RangeSummary {
  std::uint64_t pending_from = 0;  // no cell before this position waits for evaluation
  std::uint64_t final_until = 0;   // every cell before this position is final
  bool complete = false;           // every cell is final
  // Over the final cells before final_until, in row-major order:
  std::uint64_t stored = 0, numbers = 0, numeric = 0, non_empty = 0, empty_values = 0;
  double sum = -0.0, product = 1.0;                      // of numbers and booleans
  double min = std::numeric_limits<double>::infinity();  // of numbers and booleans
  double max = -std::numeric_limits<double>::infinity();
  std::optional<FormulaError> first_error;
};

struct RangeCaches {
  RangeMap<RunningSum> running_sums;  // keyed by the range with r1 = top row
  RecentRangeMap<LineIndex> exact_lines;
  RecentRangeMap<OrderedLine> ordered_lines;
  RangeMap<CriteriaTableEntry> criteria_tables;
  RangeMap<RangeSummary> summaries;
  std::unique_ptr<DoneTally> tally;  // made when first needed, then kept up to date
  // Formula cells waiting, under evaluation, for the pending cells of the range they walk.
  std::unordered_map<std::uint32_t, CellRange> waiting_walks;
};

}  // namespace quillo
