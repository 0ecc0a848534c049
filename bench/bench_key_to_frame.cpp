// From the Return that commits a typed value to the painted frame, in the window's code path:
// a generated workbook is written to the workbook file, the application object loads it
// through its own load worker, and the window's frame loop (without a display) carries each
// edit: the key event (edit, recalculation, refresh of the projection, the grid and the search
// index), the next frame's poll (the save hand-off to the save worker), layout, painting with
// the column fit it causes, and the scene rendered into a 1280 x 800 offscreen image.
//
// Each edit starts with no save in flight, so each pays the save hand-off. The first edit after
// opening is reported on its own. What edits recalculate from is built on a worker once the
// workbook is shown; the first edit comes once it is built, as a typed value takes the user
// longer, and the time from the first frame with data until it is built is reported beside it
// (an edit before then waits for the rest of the build). Beside the times, the CPU time this
// thread spent on an edit tells its own work from waiting on a machine busy with other things.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "bench_support.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "persist/workbook_path.h"
#include "run_benchmarks.h"
#include "runtime/crdt/document.h"
#include "runtime/host/frame_driver.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/launch.h"
#include "runtime/ui/offscreen.h"
#include "runtime/ui/state.h"
#include "runtime/ui/tokens.h"

namespace {

using zarn::crdt::Document;
namespace ui = zarn::ui;
using quillo::bench::Clock;
using quillo::bench::kMixedRows;
using quillo::bench::ms_since;
using quillo::bench::percentile;

constexpr std::uint32_t kWidth = 1280, kHeight = 800;


// A1 = 1 and each cell below it the one above plus one.
constexpr std::uint32_t kChainLength = 1000000;
void write_chain_sheet(Document& doc) {
  quillo::doc_write_cell_input(doc, 0, 0, 0, "1");
  for (std::uint32_t r = 1; r < kChainLength; ++r) {
    quillo::doc_write_cell_input(doc, 0, 0, r, fmt::format("=A{}+1", r));
  }
}

// The program as a user runs it, over a workbook file it finds at start, in a data folder of
// its own that is removed at the end.
class Session {
 public:
  explicit Session(const std::function<void(Document&)>& write_sheet) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-key-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    Document saved;
    quillo::doc_append_sheet(saved, "Data", "6f1c0c1e-6d0b-4b1e-9a57-0d0c3c6e2f41");
    write_sheet(saved);
    saved.commit();
    const std::filesystem::path file = *quillo::workbook_file_path();
    std::filesystem::create_directories(file.parent_path());
    const auto bytes = saved.save();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    // Frames until the workbook is loaded and shown.
    while (!app_.persistence().loaded() || app_.persistence().has_receiver()) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    frame();
    const auto shown = Clock::now();
    while (app_.projection().recalc_building()) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine_ready_ms = ms_since(shown);
  }
  ~Session() {
    settle();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  quillo::QuilloApp& app() { return app_; }
  Document& doc() { return state_.doc(); }

  void frame() { driver_.frame({kWidth, kHeight}, ui::clock::now()); }

  // Frames until no save is in flight and the document is saved.
  void settle() {
    for (int i = 0; i < 100000; ++i) {
      frame();
      if (!app_.persistence().has_receiver() && app_.persistence().saved_heads() == doc().heads()) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Selects the cell and types `text` into it (each key with its frame), untimed.
  void type_into(quillo::CellCoord cell, const std::string& text) {
    app_.run(doc(), [&](quillo::CommandContext& context) {
      context.grid.select_cell(cell.col, cell.row);
      return quillo::CommandOutcome::done();
    });
    frame();
    for (const char c : text) driver_.handle_event(ui::event::Event::character({c}), {});
    frame();
  }

  // Return, the frame it causes, and that frame on screen; in milliseconds. The stages are
  // kept apart too: the key (the edit and the refresh it runs), the frame (the poll with its
  // save hand-off, layout and painting) and the rendering of the scene.
  double commit() {
    const double cpu_start = thread_cpu_ms();
    const auto start = Clock::now();
    driver_.handle_event(ui::event::Event::key(ui::event::NamedKey::Enter), {});
    key_ms.push_back(ms_since(start));
    const auto framed = Clock::now();
    driver_.frame({kWidth, kHeight}, ui::clock::now());
    frame_ms.push_back(ms_since(framed));
    const auto rendered = Clock::now();
    auto image =
        ui::offscreen::OffscreenRenderer(kWidth, kHeight).render_resilient(driver_.scene());
    benchmark::DoNotOptimize(image);
    render_ms.push_back(ms_since(rendered));
    cpu_ms.push_back(thread_cpu_ms() - cpu_start);
    return ms_since(start);
  }

  static double thread_cpu_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  }

  // The medians of the stages of every commit after the first.
  void report_stages(benchmark::State& state) const {
    const auto median = [](const std::vector<double>& all) {
      return percentile(std::vector<double>(all.begin() + 1, all.end()), 0.5);
    };
    state.counters["key_p50_ms"] = median(key_ms);
    state.counters["frame_p50_ms"] = median(frame_ms);
    state.counters["render_p50_ms"] = median(render_ms);
  }

  std::vector<double> key_ms, frame_ms, render_ms, cpu_ms;
  // From the first frame with data until later edits' engine was built.
  double engine_ready_ms = 0;

  const quillo::SheetCellStore& cells() const { return app_.grid().cells().store(); }

 private:
  std::filesystem::path root_;
  ui::state::State state_{ui::state::own_document(std::make_unique<Document>())};
  quillo::QuilloApp app_;
  ui::app::App info_{"org.quillo.Bench"};
  ui::host::FrameDriver driver_{app_, state_, info_, ui::tokens::light_theme()};
};

// Typed numbers at random input cells of the mixed sheet (10 cells a row; 200,000, 1,000,000
// and 5,000,000 cells), after a first edit reported on its own: 200 of them, fewer on the larger
// sheets, where each waits for a longer save. After each, the cell and its row's first formula
// show the new result.
void BM_KeyToFrameMixed(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const int edits = static_cast<int>(state.range(1));
  Session session([rows](Document& doc) { quillo::bench::write_mixed_sheet(doc, 0, rows); });
  std::mt19937 random(22);
  std::vector<double> samples;
  double first = 0;
  for (auto _ : state) {
    for (int i = 0; i <= edits; ++i) {
      const std::uint32_t row = random() % rows, col = random() % 3;
      const auto typed = static_cast<double>(random() % 1000);
      session.settle();
      session.type_into({col, row}, fmt::format("{}", typed));
      const double ms = session.commit();
      (i == 0 ? first : samples.emplace_back()) = ms;
      if (!quillo::bench::mixed_row_shows(session.cells(), col, row, typed)) {
        state.SkipWithError("the edit did not reach the grid");
        return;
      }
    }
  }
  state.counters["first_ms"] = first;
  state.counters["first_cpu_ms"] = session.cpu_ms.front();
  state.counters["engine_ready_ms"] = session.engine_ready_ms;
  state.counters["p50_ms"] = percentile(samples, 0.50);
  state.counters["p99_ms"] = percentile(samples, 0.99);
  state.counters["max_ms"] = percentile(samples, 1.0);
  state.counters["cells"] = static_cast<double>(session.cells().value_count());
  session.report_stages(state);
}
BENCHMARK(BM_KeyToFrameMixed)
    ->Args({kMixedRows, 200})
    ->Args({5 * kMixedRows, 40})
    ->Args({25 * kMixedRows, 20})
    ->ArgNames({"rows", "edits"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The head (A1, which every cell of the chain follows) and the tail of a 1,000,000-cell chain,
// edited in turn. After each the tail shows the chain's new end.
void BM_KeyToFrameChain(benchmark::State& state) {
  Session session(write_chain_sheet);
  std::vector<double> head, tail;
  double first = 0, head_value = 1, tail_add = 1;
  const quillo::CellCoord last{0, kChainLength - 1};
  for (auto _ : state) {
    for (int i = 0; i <= 10; ++i) {
      session.settle();
      head_value += 1;
      session.type_into({0, 0}, fmt::format("{}", head_value));
      const double head_ms = session.commit();
      (i == 0 ? first : head.emplace_back()) = head_ms;
      session.settle();
      tail_add += 1;
      session.type_into(last, fmt::format("=A{}+{}", kChainLength - 1, tail_add));
      tail.push_back(session.commit());
      const double expected = head_value + (kChainLength - 2) + tail_add;
      if (quillo::bench::number_at(session.cells(), last) != expected) {
        state.SkipWithError("wrong value at the tail");
        return;
      }
    }
  }
  state.counters["first_ms"] = first;
  state.counters["first_cpu_ms"] = session.cpu_ms.front();
  state.counters["engine_ready_ms"] = session.engine_ready_ms;
  state.counters["head_p50_ms"] = percentile(head, 0.50);
  state.counters["head_max_ms"] = percentile(head, 1.0);
  // Head and tail edits alternate; the first head edit is reported on its own.
  std::vector<double> head_cpu;
  for (std::size_t i = 2; i < session.cpu_ms.size(); i += 2) head_cpu.push_back(session.cpu_ms[i]);
  state.counters["head_cpu_max_ms"] = percentile(head_cpu, 1.0);
  state.counters["tail_p50_ms"] = percentile(tail, 0.50);
  state.counters["tail_max_ms"] = percentile(tail, 1.0);
  session.report_stages(state);
}
BENCHMARK(BM_KeyToFrameChain)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return quillo::bench::run_benchmarks(argc, argv);
}
