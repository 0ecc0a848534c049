// Any bytes as a CSV file: a snapshot within the import limits or a refusal, never a crash;
// an accepted file's cells all lie inside the grid, and its text written back reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interchange/csv/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto snapshot = quillo::import_csv_text(text, "Fuzz");
  if (!snapshot) return 0;
  if (snapshot->cell_count() > quillo::kMaxCsvImportCells) __builtin_trap();
  if (snapshot->area() > quillo::kMaxCsvImportArea) __builtin_trap();
  const auto written = quillo::export_csv_text(*snapshot);
  if (!written) __builtin_trap();
  const auto again = quillo::import_csv_text(*written, "Fuzz");
  if (!again || again->cells().size() != snapshot->cells().size()) __builtin_trap();
  for (std::size_t i = 0; i < snapshot->cells().size(); ++i) {
    if (!(again->cells()[i] == snapshot->cells()[i])) __builtin_trap();
  }
  return 0;
}
