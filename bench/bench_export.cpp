// Export of a 65,536-cell sheet to each format, its recalculation included as in a real export
// (target: at most 300 ms each), and import of a 65,536-cell CSV file (target: at most 50 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interchange/csv/csv.h"
#include "interchange/export/sheet_snapshot.h"
#include "interchange/ods/ods_export.h"
#include "interchange/xlsx/xlsx_export.h"
#include "model/currency.h"
#include "model/number_format.h"
#include "model/number_text.h"

namespace {

using namespace quillo;

constexpr std::uint32_t kSide = 256;  // 256 × 256 = 65,536 cells

// A mix of plain numbers, formatted numbers, texts and formulas, as the document holds it: raw
// inputs and formats, so that each export recalculates the sheet as a real one does.
SheetContents mixed_sheet() {
  SheetContents sheet{"Data", {}, {}};
  for (std::uint32_t row = 0; row < kSide; ++row) {
    for (std::uint32_t column = 0; column < kSide; ++column) {
      const std::uint32_t i = row * kSide + column;
      std::string raw;
      switch (i % 8) {
        case 0:
          raw = "item " + integer_text(std::uint64_t{i});
          break;
        case 1:
          raw = "=F" + integer_text(std::uint64_t{row + 1}) + "*2";
          break;
        case 2:
          raw = ten_decimal_text(i * 1.25);
          sheet.formats[{column, row}] = NumberFormat::of_currency(kAllCurrencies[i % 9]);
          break;
        case 3:
          raw = ten_decimal_text(i / 1000.0);
          sheet.formats[{column, row}] = NumberFormat::of(FormatKind::Percent);
          break;
        case 4:
          raw = integer_text(std::uint64_t{40000 + i % 5000});
          sheet.formats[{column, row}] = NumberFormat::of_date(DateStyle::ISO);
          break;
        default:
          raw = ten_decimal_text(i * 0.5);
      }
      sheet.raw_inputs[{column, row}] = std::move(raw);
    }
  }
  return sheet;
}

// Every formula doubles the number in column F of its row (half of that cell's index), so the
// recalculated snapshot must hold the index itself.
std::string wrong_snapshot(const ExportSnapshot& snapshot) {
  for (std::uint32_t row = 0; row < kSide; row += 37) {
    const GridCell* formula = snapshot.at(row, 1);
    const std::string expected = integer_text(std::uint64_t{row * kSide + 5});
    if (formula == nullptr || !formula->formula || formula->text != expected) {
      return "row " + integer_text(std::uint64_t{row + 1}) + ": the formula's value is not " +
             expected;
    }
  }
  return {};
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-bench-XXXXXX");
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Each export recalculates the sheet into its snapshot, then writes the file.
template <class Export>
void run_export(benchmark::State& state, const char* file, Export&& write) {
  const std::vector<SheetContents> sheets{mixed_sheet()};
  TempDir dir;
  const auto path = dir.path() / file;
  for (auto _ : state) {
    const std::vector<ExportSnapshot> snapshots = recalculate_each_sheet(sheets);
    auto result = write(path, snapshots);
    if (!result) state.SkipWithError(result.error().c_str());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  if (const std::string wrong = wrong_snapshot(recalculate_each_sheet(sheets).front());
      !wrong.empty()) {
    state.SkipWithError(wrong.c_str());
  }
}

void BM_ExportCsv(benchmark::State& state) {
  run_export(state, "out.csv",
             [](const auto& path, const auto& sheets) { return export_csv(path, sheets.front()); });
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

void BM_ExportOds(benchmark::State& state) {
  run_export(state, "out.ods",
             [](const auto& path, const auto& sheets) { return write_ods(path, sheets); });
}
BENCHMARK(BM_ExportOds)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state) {
  run_export(state, "out.xlsx",
             [](const auto& path, const auto& sheets) { return export_xlsx(path, sheets); });
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);

void BM_ImportCsv(benchmark::State& state) {
  const std::string text = *export_csv_text(recompute_sheet_values(mixed_sheet()));
  for (auto _ : state) {
    auto snapshot = import_csv_text(text, "Data");
    if (!snapshot) state.SkipWithError(snapshot.error().c_str());
    benchmark::DoNotOptimize(snapshot);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
