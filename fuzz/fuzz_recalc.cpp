// A small sheet of any inputs, evaluated in full and then edit by edit: never a crash or a hang,
// and after each edit the values kept between edits equal a full recalculation's, bit for bit.
//
// Each line of the input sets one cell of A1:H8: its first byte picks the cell, the rest is
// the cell's input (empty clears it). Lines after a line holding only "|" are edits.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/incremental_recalc.h"
#include "formula/recalc.h"

namespace {

using quillo::CellCoord;
using quillo::CellValue;

bool same_bits(const CellValue& a, const CellValue& b) {
  if (a.is_number() && b.is_number()) {
    return std::bit_cast<std::uint64_t>(a.as_number()) ==
           std::bit_cast<std::uint64_t>(b.as_number());
  }
  return a == b;
}

// The clock readers give a new value at each evaluation, so no two evaluations need agree.
bool reads_the_clock(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper.find("NOW") != std::string::npos || upper.find("TODAY") != std::string::npos;
}

void write(quillo::SheetInputs& inputs, std::string_view line, std::vector<CellCoord>& written) {
  if (line.empty()) return;
  const auto pick = static_cast<std::uint8_t>(line[0]);
  const CellCoord cell{pick % 8u, (pick / 8u) % 8u};
  const std::string_view input = line.substr(1);
  if (input.empty()) {
    inputs.erase(cell);
  } else {
    inputs[cell] = std::string(input);
  }
  written.push_back(cell);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool compare = !reads_the_clock(text);

  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }

  quillo::SheetInputs inputs;
  std::size_t line = 0;
  std::vector<CellCoord> written;
  for (; line < lines.size() && lines[line] != "|"; ++line) write(inputs, lines[line], written);
  quillo::SheetValues values = quillo::evaluate_sheet(inputs);
  quillo::IncrementalRecalc engine(inputs, values);

  for (++line; line < lines.size(); ++line) {
    written.clear();
    write(inputs, lines[line], written);
    engine.update(inputs, written, values);
    if (!compare) continue;
    const quillo::SheetValues full = quillo::evaluate_sheet(inputs);
    if (full.size() != values.size()) __builtin_trap();
    for (std::size_t i = 0; i < full.size(); ++i) {
      if (!(full.key_at(i) == values.key_at(i))) __builtin_trap();
      if (!same_bits(full.value_at(i), values.value_at(i))) __builtin_trap();
    }
  }
  return 0;
}
