// Opening a saved workbook, from the start of a fresh process to the first painted frame that
// shows its cells, with that process's peak RSS (each run is one workbook_open_driver process;
// the bytes per cell of the document, the derived sheet, the projection, the grid, the search
// catalogue and a sheet listed as an inactive one is come from one more run that builds them
// one at a time); the same process then makes one edit and reports the first save's time and
// the memory it holds once that save is on disk. And saving after one edit
// of the 1,000,000-cell workbook: the UI thread's hand-off to the save worker, and the time
// until the worker has the file on disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "app/app.h"
#include "bench_support.h"
#include "doc/doc_cells.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/state.h"

namespace {

using quillo::bench::Clock;
using quillo::bench::ms_since;

const std::filesystem::path& bench_folder() {
  return quillo::bench::bench_folder("workbook-open");
}

std::filesystem::path driver() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "workbook_open_driver";
}

// The driver's one line of "name=value" figures; empty when it failed.
std::map<std::string, double> run_driver(const std::string& args) {
  std::map<std::string, double> out;
  const std::string command = fmt::format("'{}' {}", driver().string(), args);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  if (::pclose(pipe) != 0) return {};
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const auto eq = word.find('=');
    if (eq != std::string::npos) out[word.substr(0, eq)] = std::stod(word.substr(eq + 1));
  }
  return out;
}

// The data folder holding a generated workbook of `cells` cells, written once per run.
const std::filesystem::path& workbook_data(std::int64_t cells) {
  static std::map<std::int64_t, std::filesystem::path> made;
  auto found = made.find(cells);
  if (found != made.end()) return found->second;
  const auto dir = bench_folder() / fmt::format("cells-{}", cells);
  std::filesystem::create_directories(dir);
  run_driver(fmt::format("write {} '{}'", cells, dir.string()));
  return made.emplace(cells, dir).first->second;
}

void BM_OpenWorkbookToFirstFrame(benchmark::State& state) {
  const auto& dir = workbook_data(state.range(0));
  double peak = 0, open_rss = 0, saved_rss = 0, saved_peak = 0, first_save = 0;
  for (auto _ : state) {
    const auto figures = run_driver(fmt::format("open '{}'", dir.string()));
    if (!figures.contains("first_frame_ms") || !figures.contains("first_save_ms") ||
        figures.at("cells") != static_cast<double>(state.range(0))) {
      state.SkipWithError("the workbook did not open with all its cells, or its edit was not saved");
      return;
    }
    state.SetIterationTime(figures.at("first_frame_ms") / 1000.0);
    peak = std::max(peak, figures.at("peak_rss_mb"));
    open_rss = std::max(open_rss, figures.at("open_rss_mb"));
    saved_rss = std::max(saved_rss, figures.at("saved_rss_mb"));
    saved_peak = std::max(saved_peak, figures.at("saved_peak_rss_mb"));
    first_save = std::max(first_save, figures.at("first_save_ms"));
  }
  state.counters["peak_rss_MB"] = peak;
  // After the first frame: one edit and its save, with what the process holds then (at most
  // 1.2 times what it held open) and the time until that first save was on disk.
  state.counters["open_rss_MB"] = open_rss;
  state.counters["edit_saved_rss_MB"] = saved_rss;
  state.counters["edit_saved_peak_rss_MB"] = saved_peak;
  state.counters["edit_saved_vs_open"] = open_rss > 0 ? saved_rss / open_rss : -1;
  state.counters["first_save_ms"] = first_save;
  const auto parts = run_driver(fmt::format("parts '{}'", dir.string()));
  for (const char* part :
       {"document", "derived_sheet", "projection", "grid", "search_catalogue", "listed_sheet"}) {
    state.counters[fmt::format("{}_B_per_cell", part)] = parts.contains(part) ? parts.at(part) : -1;
  }
  state.counters["file_B_per_cell"] =
      parts.contains("file_bytes_per_cell") ? parts.at("file_bytes_per_cell") : -1;
}
BENCHMARK(BM_OpenWorkbookToFirstFrame)
    ->Arg(65536)
    ->Arg(200000)
    ->Arg(1000000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWorkbookToFirstFrame)
    ->Arg(5000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Points the program's data folder at `dir` for its lifetime.
struct DataHome {
  explicit DataHome(const std::filesystem::path& dir) { ::setenv("XDG_DATA_HOME", dir.c_str(), 1); }
  ~DataHome() { ::unsetenv("XDG_DATA_HOME"); }
};

// One cell written, then the save the next frame starts: the UI thread's part of it (taking the
// change and starting the worker), and the time until the worker reports the file on disk.
void BM_SaveAfterOneEdit(benchmark::State& state) {
  const auto& source = workbook_data(state.range(0));
  const auto dir = bench_folder() / "save";
  std::filesystem::remove_all(dir);
  std::filesystem::copy(source, dir, std::filesystem::copy_options::recursive);
  DataHome home(dir);
  zarn::ui::state::State ui_state(
      zarn::ui::state::own_document(std::make_unique<zarn::crdt::Document>()));
  auto app = std::make_unique<quillo::QuilloApp>();
  auto& doc = ui_state.doc();
  while (!app->persistence().loaded() || app->persistence().has_receiver()) {
    static_cast<zarn::ui::widget::Widget&>(*app).poll_background_work(ui_state);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (quillo::doc_read_cell_input(doc, 0, 0, 0) != "0") {
    state.SkipWithError("the workbook did not load");
    return;
  }
  double ui_thread = 0, ui_thread_max = 0;
  std::uint32_t n = 0;
  for (auto _ : state) {
    quillo::doc_write_cell_input(doc, 0, 0, 0, fmt::format("{}", ++n));
    doc.commit();
    const auto start = Clock::now();
    app->start_workbook_save(doc);
    if (!app->persistence().has_receiver()) {
      state.SkipWithError(app->status_line().message().c_str());
      return;
    }
    const double handed = ms_since(start);
    while (app->persistence().has_receiver()) {
      app->poll_persistence_workers(doc);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (app->persistence().saved_heads() != doc.heads() ||
        app->persistence().failure_stamp().has_value()) {
      state.SkipWithError("the save did not reach the file");
      return;
    }
    // The first save after opening is reported on its own.
    if (n == 1) {
      state.counters["first_ui_thread_ms"] = handed;
      state.counters["first_on_disk_ms"] = ms_since(start);
      continue;
    }
    ui_thread += handed;
    ui_thread_max = std::max(ui_thread_max, handed);
  }
  state.counters["ui_thread_ms"] = ui_thread / (n - 1);
  state.counters["ui_thread_max_ms"] = ui_thread_max;
  // The file on disk reads back with the last edit.
  auto reread = zarn::crdt::Document::load([&] {
    std::FILE* f = std::fopen((dir / "zarn" / "quillo" / "workbook.automerge").c_str(), "rb");
    std::vector<std::uint8_t> bytes;
    if (f == nullptr) return bytes;
    std::uint8_t buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(f);
    return bytes;
  }());
  if (!reread || quillo::doc_read_cell_input(*reread, 0, 0, 0) != fmt::format("{}", n)) {
    state.SkipWithError("the saved file does not hold the last edit");
  }
}
BENCHMARK(BM_SaveAfterOneEdit)
    ->Arg(1000000)
    ->Iterations(21)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return quillo::bench::run_then_remove(argc, argv, bench_folder());
}
