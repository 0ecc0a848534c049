// Writes a generated workbook for the window scripts that need a large one: one sheet "Data" of
// CELLS cells, ten a row (numbers, texts, and =A{row}*2 in columns E and J).
//
//   large_workbook_write FILE CELLS
//
// Exit status 0 when written, 1 when it could not be, 2 for misuse.

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "runtime/crdt/document.h"

namespace {

constexpr std::uint32_t kColumns = 10;

std::string cell_input(std::uint64_t i) {
  const auto col = static_cast<std::uint32_t>(i % kColumns);
  const std::uint64_t row = i / kColumns;
  if (col == 4 || col == 9) return fmt::format("=A{}*2", row + 1);
  if (col % 2 == 1) return fmt::format("item {}", i % 1000);
  return fmt::format("{}", row + col);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t cells = 0;
  const std::string_view count = argc == 3 ? argv[2] : "";
  if (argc != 3 ||
      std::from_chars(count.data(), count.data() + count.size(), cells).ec != std::errc{} ||
      cells == 0 || cells > 10'000'000) {
    fmt::print(stderr, "usage: large_workbook_write FILE CELLS (1 to 10,000,000)\n");
    return 2;
  }
  zarn::crdt::Document doc;
  quillo::doc_append_sheet(doc, "Data", "5d0e2f7a-8c41-4b6e-a1f3-2e9c7b4d6a58");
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
  const std::filesystem::path file = argv[1];
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  const auto bytes = doc.save();
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    fmt::print(stderr, "large_workbook_write: cannot write {}\n", file.string());
    return 1;
  }
  return 0;
}
