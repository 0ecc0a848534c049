#pragma once
// What a recalculation benchmark checks after timing: the values of sampled cells, worked out
// from the generated inputs by plain loops, never by the engine.

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "formula/recalc.h"
#include "model/cell_address.h"
#include "model/cell_value.h"

namespace quillo::bench {

struct Expected {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  CellValue value;
};
using Expectations = std::vector<Expected>;

// About a hundred rows spread over [0, rows), the first and last included.
inline std::vector<std::uint32_t> sample_rows(std::uint32_t rows) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t k = 0; k < 100; ++k) {
    out.push_back(static_cast<std::uint32_t>(std::uint64_t{rows} * k / 100));
  }
  out.push_back(rows - 1);
  return out;
}

inline std::string describe(const CellValue* value) {
  if (value == nullptr) return "no value";
  switch (value->kind()) {
    case CellValue::Kind::Number:
      return fmt::format("{:.17g}", value->as_number());
    case CellValue::Kind::Error:
      return formula_error_name(value->as_error());
    default:
      return fmt::format("\"{}\"", value_to_text(*value));
  }
}

// Numbers agree to 1e-12 relative (sums in another order may round differently); everything
// else exactly. Empty when every expectation holds, else the first mismatch.
inline std::string first_mismatch(const SheetValues& values, const Expectations& expected) {
  if (expected.empty()) return "nothing was checked";
  for (const Expected& e : expected) {
    const CellValue* got = values.find(e.col, e.row);
    bool same = got != nullptr && *got == e.value;
    if (got != nullptr && got->is_number() && e.value.is_number()) {
      const double a = got->as_number(), b = e.value.as_number();
      same = std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(b));
    }
    if (!same) {
      return fmt::format("{} is {}, expected {}", format_cell_address(e.col, e.row), describe(got),
                         describe(&e.value));
    }
  }
  return {};
}

}  // namespace quillo::bench
