#pragma once
// Counts of the cells that have reached their final values, by column, kept up to date as
// cells finish. They answer COUNT, COUNTA and COUNTBLANK over whole columns while some cells
// of those columns are still under evaluation (and read as cycles), without a walk.

#include <cstdint>
#include <vector>

#include "model/cell_value.h"

namespace quillo {

class EvalContext;

struct Tally {
  std::uint64_t stored = 0;        // cells with an input
  std::uint64_t done = 0;          // of those, the final ones
  std::uint64_t numbers = 0;       // final values that are numbers
  std::uint64_t non_empty = 0;     // final values that are not empty
  std::uint64_t empty_values = 0;  // final values that are empty
};

class DoneTally {
 public:
  // Counts the cells of the context that are final now; the context reports the others as
  // they finish.
  explicit DoneTally(EvalContext& ctx);

  void add(std::uint32_t col, const CellValue& value) {
    count(by_column_[col], value);
    count(all_, value);
  }
  // The cells of columns c0..c1 (all rows).
  Tally columns(std::uint32_t c0, std::uint32_t c1) const;

 private:
  static void count(Tally& t, const CellValue& value) {
    ++t.done;
    t.numbers += value.is_number();
    t.non_empty += !value.is_empty();
    t.empty_values += value.is_empty();
  }
  std::vector<Tally> by_column_;
  Tally all_;
};

}  // namespace quillo
