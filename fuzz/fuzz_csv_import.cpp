// Any bytes as a CSV file: a grid within the import limits or a refusal, never a crash;
// an accepted file's cells all lie inside the grid, and its text written back reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interchange/csv/csv.h"
#include "interchange/import/import_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto grid = quillo::import_csv_text(text, "Fuzz");
  if (!grid) return 0;
  if (grid->cell_count() > quillo::kMaxImportedCells) __builtin_trap();
  if (grid->area() > quillo::kMaxCsvImportArea) __builtin_trap();
  const auto written = quillo::export_csv_text(quillo::ExportSnapshot(*grid));
  if (!written) __builtin_trap();
  const auto again = quillo::import_csv_text(*written, "Fuzz");
  if (!again || again->cells().size() != grid->cells().size()) __builtin_trap();
  for (std::size_t i = 0; i < grid->cells().size(); ++i) {
    if (!(again->cells()[i] == grid->cells()[i])) __builtin_trap();
  }
  return 0;
}
