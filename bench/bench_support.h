#pragma once
// What several benchmark programs share: milliseconds of wall and thread CPU time, percentiles
// of samples, a temporary folder per process removed when the program ends, an ODS package
// written around its content, and the mixed sheet of the edit benchmarks with its check.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <time.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "doc/doc_cells.h"
#include "grid/sheet_cell_store.h"
#include "model/cell_map.h"
#include "model/cell_value.h"
#include "runtime/crdt/document.h"

namespace quillo::bench {

using Clock = std::chrono::steady_clock;

// Wall milliseconds since `start`.
inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Wall milliseconds since `start`, and `start` moved to now: what the user waits for, worker
// hand-offs and waits included.
inline double wall_lap(Clock::time_point& start) {
  const auto now = Clock::now();
  const double spent = std::chrono::duration<double, std::milli>(now - start).count();
  start = now;
  return spent;
}

// CPU milliseconds of this thread since `start`, and `start` moved to now: the machine may be
// shared, and what is measured this way runs on this thread only.
inline double cpu_lap(double& start) {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  const double ms = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  const double spent = ms - start;
  start = ms;
  return spent;
}

// The sample at the given fraction of the sorted samples.
inline double percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
  return samples[at];
}

// "quillo-bench-<program>-<pid>" under the system temporary folder, made on first use: the
// one folder of the program, named by its first call.
inline const std::filesystem::path& bench_folder(std::string_view program) {
  static const std::filesystem::path folder = [&] {
    auto path = std::filesystem::temp_directory_path() /
                fmt::format("quillo-bench-{}-{}", program, ::getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// The benchmarks, then the program's temporary folder removed.
inline int run_then_remove(int argc, char** argv, const std::filesystem::path& folder) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}

// content.xml of an ODS file up to the rows of its one table, and after them.
inline std::string ods_content_start(std::string_view table) {
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
      "<office:body><office:spreadsheet><table:table table:name=\"{}\">",
      table);
}
inline constexpr std::string_view kOdsContentEnd =
    "</table:table></office:spreadsheet></office:body></office:document-content>";

// The ODS package of `content`: the stored mimetype first, the manifest and content.xml.
inline bool write_ods_package(const std::filesystem::path& file, const std::string& content) {
  static const std::string kMimetype = "application/vnd.oasis.opendocument.spreadsheet";
  static const std::string kManifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
      "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>";
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return false;
  const zip_int64_t mimetype = zip_file_add(
      archive, "mimetype", zip_source_buffer(archive, kMimetype.data(), kMimetype.size(), 0), 0);
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(mimetype), ZIP_CM_STORE, 0);
  zip_file_add(archive, "META-INF/manifest.xml",
               zip_source_buffer(archive, kManifest.data(), kManifest.size(), 0), 0);
  zip_file_add(archive, "content.xml",
               zip_source_buffer(archive, content.data(), content.size(), 0), 0);
  return zip_close(archive) == 0;
}

// Six columns of inputs and four of formulas per row: neighbour arithmetic, row sums, IF, TEXT,
// DATE and "&"; drawn in the same order as the recalculation benchmark's sheet.
// Larger sheets repeat the drawing for more rows.
inline constexpr std::uint32_t kMixedRows = 20000;
inline void write_mixed_sheet(zarn::crdt::Document& doc, std::size_t sheet,
                              std::uint32_t rows = kMixedRows) {
  std::mt19937 random(6);
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::uint32_t n = r + 1;
    const std::uint32_t a = random() % 1000, b1 = random() % 100, b2 = random() % 100;
    const std::uint32_t c = random() % 50, d = random() % 5000, e = 1 + random() % 28;
    const std::uint32_t f = random() % 12 + 1;
    const auto put = [&](std::uint32_t col, const std::string& text) {
      doc_write_cell_input(doc, sheet, col, r, text);
    };
    put(0, fmt::format("{}", a));
    put(1, fmt::format("{}.{}", b1, b2));
    put(2, fmt::format("{}", c));
    put(3, fmt::format("name {}", d));
    put(4, fmt::format("{}", e));
    put(5, fmt::format("{}", f));
    put(6, fmt::format("=A{0}*B{0}+C{0}", n));
    put(7, fmt::format("=SUM(A{0}:C{0})+G{0}", n));
    put(8, fmt::format("=IF(G{0}>H{0}/2,TEXT(G{0},\"0.00\"),D{0}&\" low\")", n));
    put(9, fmt::format("=D{0}&\" \"&TEXT(DATE(2024,F{0},E{0}),\"yyyy-mm-dd\")", n));
  }
}

// After `typed` went into input column `col` (A to C) of `row` of the mixed sheet: the cell shows
// it and the row's first formula, =A*B+C, its new result.
// The number a cell holds; NaN where it holds none.
inline double number_at(const SheetCellStore& cells, CellCoord cell) {
  const CellValue* value = cells.value(cell);
  return value && value->is_number() ? value->as_number() : std::nan("");
}

inline bool mixed_row_shows(const SheetCellStore& cells, std::uint32_t col, std::uint32_t row,
                            double typed) {
  const double a = number_at(cells, {0, row}), b = number_at(cells, {1, row});
  const double c = number_at(cells, {2, row});
  return number_at(cells, {col, row}) == typed && number_at(cells, {6, row}) == a * b + c;
}

}  // namespace quillo::bench
