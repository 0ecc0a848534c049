// Export of a 65,536-cell sheet to each format (target: at most 300 ms each) and import of a
// 65,536-cell CSV file (target: at most 50 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interchange/csv/csv.h"
#include "interchange/ods/ods_export.h"
#include "interchange/xlsx/xlsx_export.h"
#include "model/number_text.h"

namespace {

using namespace quillo;

constexpr std::uint32_t kSide = 256;  // 256 × 256 = 65,536 cells

// A mix of plain numbers, formatted numbers, texts and formulas with cached results.
ExportSnapshot mixed_sheet() {
  ExportSnapshot sheet("Data", kSide, kSide);
  for (std::uint32_t row = 0; row < kSide; ++row) {
    for (std::uint32_t column = 0; column < kSide; ++column) {
      const std::uint32_t i = row * kSide + column;
      GridCell cell;
      switch (i % 8) {
        case 0:
          cell.text = "item " + integer_text(std::uint64_t{i});
          break;
        case 1:
          cell.formula = "=A" + integer_text(std::uint64_t{row + 1}) + "*2";
          cell.text = integer_text(std::uint64_t{i * 2});
          break;
        case 2:
          cell.text = ten_decimal_text(i * 1.25);
          cell.kind = 2;  // Currency
          cell.parameter = static_cast<std::uint8_t>(i % 9);
          break;
        case 3:
          cell.text = ten_decimal_text(i / 1000.0);
          cell.kind = 3;  // Percent
          break;
        case 4:
          cell.text = integer_text(std::uint64_t{40000 + i % 5000});
          cell.kind = 4;  // Date
          break;
        default:
          cell.text = ten_decimal_text(i * 0.5);
      }
      sheet.place(row, column, std::move(cell));
    }
  }
  return sheet;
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

template <class Export>
void run_export(benchmark::State& state, const char* file, Export&& write) {
  const std::vector<ExportSnapshot> sheets{mixed_sheet()};
  TempDir dir;
  const auto path = dir.path() / file;
  for (auto _ : state) {
    auto result = write(path, sheets);
    if (!result) state.SkipWithError(result.error().c_str());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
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
  const std::string text = *export_csv_text(mixed_sheet());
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
