// Run by bench_workbook_open, one fresh process per measurement, so that peak RSS belongs to
// one workbook alone.
//
//   workbook_open_driver write CELLS DATA_DIR   writes a generated workbook where the program
//                                               keeps it under DATA_DIR
//   workbook_open_driver open DATA_DIR          opens it as the program does, up to the first
//                                               painted frame with data; prints the figures
//   workbook_open_driver parts DATA_DIR         the bytes per cell of each part, one at a time
//   workbook_open_driver xlsx CELLS FILE        the same workbook as XLSX, for the peers
//   workbook_open_driver ods CELLS FILE         and as ODS
//
// The workbook: one sheet "Data" of ten columns, filled row by row: numbers, texts and, in every
// fifth column, a formula over the row's first cell.
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/sheet_derivation.h"
#include "app/workbook_search.h"
#include "bench_support.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "heap_in_use.h"
#include "persist/workbook_path.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/presence.h"
#include "runtime/ui/state.h"
#include "runtime/ui/text_render.h"
#include "runtime/ui/tokens.h"

namespace {

using quillo::bench::Clock;
using quillo::bench::ms_since;
namespace ui = zarn::ui;

constexpr std::uint32_t kColumns = 10;

std::string cell_input(std::uint64_t i) {
  const auto col = static_cast<std::uint32_t>(i % kColumns);
  const std::uint64_t row = i / kColumns;
  if (col == 4 || col == 9) return fmt::format("=A{}*2", row + 1);
  if (col % 2 == 1) return fmt::format("item {}", i % 1000);
  return fmt::format("{}", row + col);
}

std::filesystem::path workbook_in(const char* data_dir) {
  ::setenv("XDG_DATA_HOME", data_dir, 1);
  return *quillo::workbook_file_path();
}

int write_workbook(std::uint64_t cells, const char* data_dir) {
  zarn::crdt::Document doc;
  quillo::doc_append_sheet(doc, "Data", "0b7f6a52-4a8e-4c57-9d41-7c1f5e3f2a10");
  std::vector<std::string> inputs;
  inputs.reserve(cells);
  std::vector<quillo::NewCellWrite> writes;
  writes.reserve(cells);
  for (std::uint64_t i = 0; i < cells; ++i) {
    inputs.push_back(cell_input(i));
    writes.push_back({static_cast<std::uint32_t>(i % kColumns),
                      static_cast<std::uint32_t>(i / kColumns), inputs.back(), nullptr});
  }
  quillo::doc_write_new_cells(doc, 0, writes);
  doc.commit();
  const auto path = workbook_in(data_dir);
  std::filesystem::create_directories(path.parent_path());
  const auto bytes = doc.save();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return 0;
}

int write_xlsx(std::uint64_t cells, const char* file) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file, &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
  for (std::uint64_t i = 0; i < cells; ++i) {
    const auto col = static_cast<lxw_col_t>(i % kColumns);
    const auto row = static_cast<lxw_row_t>(i / kColumns);
    const std::string input = cell_input(i);
    if (input.front() == '=') {
      worksheet_write_formula_num(sheet, row, col, input.c_str(), nullptr, 2.0 * row);
    } else if (col % 2 == 1) {
      worksheet_write_string(sheet, row, col, input.c_str(), nullptr);
    } else {
      worksheet_write_number(sheet, row, col, std::stod(input), nullptr);
    }
  }
  return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}

int write_ods(std::uint64_t cells, const char* file) {
  std::string content = quillo::bench::ods_content_start("Data");
  for (std::uint64_t i = 0; i < cells; ++i) {
    const auto col = i % kColumns;
    const std::uint64_t row = i / kColumns;
    if (col == 0) content += "<table:table-row>";
    const std::string input = cell_input(i);
    if (input.front() == '=') {
      content += fmt::format(
          "<table:table-cell table:formula=\"of:=[.A{}]*2\" office:value-type=\"float\" "
          "office:value=\"{}\"/>",
          row + 1, 2 * row);
    } else if (col % 2 == 1) {
      content += fmt::format(
          "<table:table-cell office:value-type=\"string\"><text:p>{}</text:p></table:table-cell>",
          input);
    } else {
      content +=
          fmt::format("<table:table-cell office:value-type=\"float\" office:value=\"{}\"/>", input);
    }
    if (col == kColumns - 1 || i + 1 == cells) content += "</table:table-row>";
  }
  content += quillo::bench::kOdsContentEnd;
  return quillo::bench::write_ods_package(file, content) ? 0 : 1;
}

// What the process holds now, in MB.
double current_rss_mb() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double peak_rss_mb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The window's offscreen frame, as the benchmarks of the window draw it.
struct Frame {
  ui::text_render::TextRenderer renderer{"DejaVu Sans"};
  ui::tokens::Theme theme = ui::tokens::light_theme();
  ui::scene::Scene scene;
  ui::presence::PresenceCtx presence = ui::presence::PresenceCtx::empty();
  ui::permission::PermissionContext permissions = ui::permission::PermissionContext::permissive();

  void paint(quillo::QuilloApp& app) {
    app.set_bounds({0.0, 0.0, 1280.0, 800.0});
    scene.reset();
    ui::widget::PaintCtx ctx{scene, ui::Affine::identity(), renderer, theme, presence, permissions};
    static_cast<ui::widget::Widget&>(app).paint(ctx);
  }
};

// Frame by frame, as the window runs, until a frame shows the workbook's cells.
int open_workbook(const char* data_dir) {
  const auto start = Clock::now();
  workbook_in(data_dir);
  ui::state::State state(ui::state::own_document(std::make_unique<zarn::crdt::Document>()));
  quillo::QuilloApp app;
  Frame frame;
  std::size_t frames = 0;
  while (true) {
    static_cast<ui::widget::Widget&>(app).poll_background_work(state);
    frame.paint(app);
    ++frames;
    const quillo::SheetCellStore* cells = app.projection().active_cells();
    if (app.persistence().loaded() && cells && cells->value_count() != 0) break;
    if (Clock::now() - start > std::chrono::minutes(10)) {
      std::fputs("the workbook did not open within ten minutes\n", stderr);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double ms = ms_since(start);
  // A1 holds 0 and E1 is =A1*2 over it; the last row's A cell holds its row number.
  const quillo::SheetCellStore& values = *app.projection().active_cells();
  const quillo::CellValue* e1 = values.value(quillo::CellCoord{4, 0});
  if (e1 == nullptr || !(*e1 == quillo::CellValue::number(0.0)) || frame.scene.commands().empty()) {
    std::fputs("the first frame does not show the workbook's values\n", stderr);
    return 1;
  }
  const double open_peak = peak_rss_mb();
  const double open_rss = current_rss_mb();
  const std::size_t count = values.value_count();

  // Then one edit, as the window makes it, and its save: the memory the program holds once the
  // file is on disk, against what it held when the workbook was open.
  const auto edited = Clock::now();
  quillo::doc_write_cell_input(state.doc(), 0, 0, 1, "edited");
  state.doc().commit();
  while (true) {
    static_cast<ui::widget::Widget&>(app).poll_background_work(state);
    frame.paint(app);
    if (!app.persistence().has_receiver() &&
        app.persistence().saved_heads() == state.doc().heads()) {
      break;
    }
    if (app.persistence().failure_stamp() || Clock::now() - edited > std::chrono::minutes(10)) {
      std::fprintf(stderr, "the edit was not saved: %s\n", app.status_line().message().c_str());
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double save_ms = ms_since(edited);
  std::printf(
      "first_frame_ms=%.1f peak_rss_mb=%.1f cells=%zu frames=%zu open_rss_mb=%.1f "
      "first_save_ms=%.1f saved_rss_mb=%.1f saved_peak_rss_mb=%.1f\n",
      ms, open_peak, count, frames, open_rss, save_ms, current_rss_mb(), peak_rss_mb());
  std::fflush(stdout);
  // What the program frees at exit is not part of opening.
  std::_Exit(0);
}

std::size_t heap_bytes() {
  return quillo::bench::heap_in_use();
}

// Each part built as the program builds it, its heap growth divided by the cells.
int part_sizes(const char* data_dir) {
  const auto path = workbook_in(data_dir);
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t file_bytes = bytes.size();
  auto lap_start = Clock::now();
  std::string laps;
  const auto lap = [&](const char* name) {
    laps += fmt::format(" {}_ms={:.0f}", name, quillo::bench::wall_lap(lap_start));
  };
  std::size_t before = heap_bytes();
  auto doc = zarn::crdt::Document::load(bytes);
  lap("load");
  if (!doc) return 1;
  bytes = {};
  bytes.shrink_to_fit();
  const std::size_t doc_bytes = heap_bytes() - before + file_bytes;

  before = heap_bytes();
  quillo::SheetContents contents = quillo::doc_read_sheet(*doc, 0, quillo::Currency::USD);
  lap("read_sheet");
  quillo::SheetDerivation derived = quillo::derive_sheet(std::move(contents));
  lap("derive");
  const std::size_t derived_bytes = heap_bytes() - before;
  const double cells = static_cast<double>(derived.contents.raw_inputs.size());

  // The same sheet listed, as a sheet that is not the active one is kept.
  before = heap_bytes();
  const std::size_t listed_bytes = [&] {
    const quillo::ProjectedSheet listed = quillo::project_sheet("data", derived);
    return heap_bytes() - before;
  }();
  lap("list");

  quillo::GridView grid = quillo::init_grid();
  before = heap_bytes();
  // The grid and search read the active sheet's derivation itself.
  auto shared = std::make_shared<quillo::SheetDerivation>(std::move(derived));
  grid.show_sheet(std::make_shared<quillo::DerivedCells>(shared));
  const std::size_t grid_bytes = heap_bytes() - before;
  lap("grid");
  before = heap_bytes();
  std::vector<quillo::ProjectedSheet> projected;
  projected.push_back(quillo::ProjectedSheet{"data", shared->contents.name, {}, shared});
  const std::size_t projected_bytes = heap_bytes() - before;

  before = heap_bytes();
  {
    quillo::WorkbookSearchProvider search = quillo::build_search_catalog(projected);
    search.catalog->search_limited("item 7", 1);
    lap("search");
    const std::size_t search_bytes = heap_bytes() - before;
    std::printf(
        "cells=%.0f file_bytes_per_cell=%.1f document=%.0f derived_sheet=%.0f projection=%.0f "
        "grid=%.0f search_catalogue=%.0f listed_sheet=%.0f%s\n",
        cells, file_bytes / cells, doc_bytes / cells, derived_bytes / cells,
        projected_bytes / cells, grid_bytes / cells, search_bytes / cells, listed_bytes / cells,
        laps.c_str());
  }
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 4) return write_workbook(std::stoull(argv[2]), argv[3]);
  if (mode == "open" && argc == 3) return open_workbook(argv[2]);
  if (mode == "parts" && argc == 3) return part_sizes(argv[2]);
  if (mode == "xlsx" && argc == 4) return write_xlsx(std::stoull(argv[2]), argv[3]);
  if (mode == "ods" && argc == 4) return write_ods(std::stoull(argv[2]), argv[3]);
  std::fputs(
      "usage: workbook_open_driver write CELLS DATA_DIR | open DATA_DIR | parts DATA_DIR | "
      "xlsx CELLS FILE | ods CELLS FILE\n",
      stderr);
  return 2;
}
