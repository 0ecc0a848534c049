// Reads the workbook file that a window run saved, with the program's own decoder, and says
// whether it holds what the window scripts expect. The scripts call it in a loop to wait for a
// save to land, and once more at the end for the verdict.
//
//   saved_workbook_check cells FILE [CELL INPUT]...
//       a blank workbook (one sheet "Sheet1", no formats, charts or comments) holding exactly
//       these inputs
//   saved_workbook_check column FILE
//       a blank workbook whose only inputs are 1, 2, …, k in A1, A2, …, Ak: edits typed one
//       after another and saved as a prefix of them (Ak may hold only the first digits of k, as
//       a close commits what the editor holds); prints k
//   saved_workbook_check list FILE
//       prints "sheets N", then one line "SHEET CELL INPUT" per input of every sheet and one
//       "SHEET CELL format KIND" per formatted cell
//   saved_workbook_check has FILE CELL INPUT
//       some sheet holds INPUT at CELL (a look into a large workbook)
//   saved_workbook_check make FILE ROWS
//       writes a workbook of one sheet "Sheet1" whose A1:AROWS hold 1, 2, …, ROWS and whose
//       B1:BROWS hold =A1*2, …: a large workbook for a window to open
//
// Exit status 0 when the file holds that, 1 when it does not (why on stderr), 2 for misuse.
// The file is only read: a load here must never move it or clean beside it, as the program's
// own start does, since the program may still be saving.

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_sheets.h"
#include "model/cell_address.h"
#include "persist/workbook_file_limit.h"
#include "persist/workbook_load.h"

namespace {

using quillo::CellCoord;
using zarn::crdt::Document;

std::expected<Document, std::string> load(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(fmt::format("no workbook file at {}", path.string()));
  if (size > quillo::kMaxWorkbookFileBytes)
    return std::unexpected("the workbook file is too large");
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto doc = quillo::decode_workbook(bytes);
  if (!doc)
    return std::unexpected(fmt::format("the workbook does not load: {}", doc.error().message));
  return std::move(*doc);
}

// The inputs of the one blank sheet by A1 name, or why the workbook is more than a blank one.
std::expected<std::map<std::string, std::string>, std::string> blank_sheet_inputs(
    const Document& doc) {
  if (const auto names = quillo::doc_sheet_names(doc);
      names != std::vector<std::string>{"Sheet1"}) {
    return std::unexpected(fmt::format("sheets are [{}], not [Sheet1]", fmt::join(names, ", ")));
  }
  const auto sheet = quillo::doc_read_sheet(doc, 0, quillo::Currency::USD);
  if (!sheet.formats.empty()) return std::unexpected("cells carry formats");
  if (!quillo::doc_read_charts(doc, 0).empty()) return std::unexpected("the sheet has charts");
  if (!quillo::doc_read_comments(doc, 0).empty()) return std::unexpected("the sheet has comments");
  std::map<std::string, std::string> inputs;
  for (const auto& [cell, raw] : sheet.raw_inputs) {
    inputs.emplace(quillo::format_cell_address(cell.col, cell.row), raw);
  }
  return inputs;
}

std::string describe(const std::map<std::string, std::string>& inputs) {
  std::vector<std::string> parts;
  for (const auto& [cell, raw] : inputs) parts.push_back(fmt::format("{} \"{}\"", cell, raw));
  return parts.empty() ? "no inputs" : fmt::format("{}", fmt::join(parts, ", "));
}

int fail(std::string_view why) {
  fmt::print(stderr, "saved workbook: {}\n", why);
  return 1;
}

int check_cells(const Document& doc, const std::map<std::string, std::string>& want) {
  auto got = blank_sheet_inputs(doc);
  if (!got) return fail(got.error());
  if (*got != want) {
    return fail(fmt::format("holds {}; expected {}", describe(*got), describe(want)));
  }
  return 0;
}

int check_column(const Document& doc) {
  auto got = blank_sheet_inputs(doc);
  if (!got) return fail(got.error());
  const std::size_t k = got->size();
  for (std::size_t i = 1; i <= k; ++i) {
    const auto found = got->find(fmt::format("A{}", i));
    const std::string want = std::to_string(i);
    // The last number may have been cut short by a close, which commits the editor's digits.
    const bool whole_or_cut =
        found != got->end() && (found->second == want || (i == k && !found->second.empty() &&
                                                          want.starts_with(found->second)));
    if (!whole_or_cut) {
      return fail(fmt::format("not a prefix of the typed column: {}", describe(*got)));
    }
  }
  fmt::print("{}\n", k);
  return 0;
}

int list_inputs(const Document& doc) {
  const auto names = quillo::doc_sheet_names(doc);
  fmt::print("sheets {}\n", names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto sheet = quillo::doc_read_sheet(doc, i, quillo::Currency::USD);
    std::map<std::string, std::string> inputs;
    for (const auto& [cell, raw] : sheet.raw_inputs) {
      inputs.emplace(quillo::format_cell_address(cell.col, cell.row), raw);
    }
    for (const auto& [cell, raw] : inputs) fmt::print("{} {} {}\n", names[i], cell, raw);
    for (const auto& [cell, format] : sheet.formats) {
      fmt::print("{} {} format {}\n", names[i], quillo::format_cell_address(cell.col, cell.row),
                 static_cast<int>(format.kind));
    }
  }
  return 0;
}

int has_input(const Document& doc, std::string_view cell, std::string_view input) {
  const auto coord = quillo::parse_cell_reference(cell);
  if (!coord) return fail(fmt::format("{} is not a cell", cell));
  const std::size_t sheets = quillo::doc_sheet_names(doc).size();
  for (std::size_t i = 0; i < sheets; ++i) {
    if (quillo::doc_read_cell_input(doc, i, coord->col, coord->row) == input) return 0;
  }
  return fail(fmt::format("no sheet holds \"{}\" at {}", input, cell));
}

int make_workbook(const std::filesystem::path& path, std::string_view rows_text) {
  std::uint32_t rows = 0;
  for (const char c : rows_text) {
    if (c < '0' || c > '9' || rows > 1'000'000) return fail("ROWS is a count of at most 1000000");
    rows = rows * 10 + static_cast<std::uint32_t>(c - '0');
  }
  Document doc;
  quillo::doc_append_sheet_without_identity(doc, "Sheet1");
  std::vector<std::string> texts;
  texts.reserve(std::size_t{rows} * 2);
  for (std::uint32_t r = 0; r < rows; ++r) {
    texts.push_back(std::to_string(r + 1));
    texts.push_back(fmt::format("=A{}*2", r + 1));
  }
  std::vector<quillo::NewCellWrite> writes;
  writes.reserve(texts.size());
  for (std::uint32_t r = 0; r < rows; ++r) {
    writes.push_back({0, r, texts[2 * std::size_t{r}], nullptr});
    writes.push_back({1, r, texts[2 * std::size_t{r} + 1], nullptr});
  }
  quillo::doc_write_new_cells(doc, 0, writes);
  doc.commit();
  const auto bytes = doc.save();
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return out.good() ? 0 : fail("could not write the workbook");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool cells = args.size() >= 2 && args[0] == "cells" && args.size() % 2 == 0;
  const bool column = args.size() == 2 && args[0] == "column";
  const bool list = args.size() == 2 && args[0] == "list";
  const bool has = args.size() == 4 && args[0] == "has";
  const bool make = args.size() == 3 && args[0] == "make";
  if (!cells && !column && !list && !has && !make) {
    fmt::print(stderr,
               "usage: saved_workbook_check cells FILE [CELL INPUT]...\n"
               "       saved_workbook_check column FILE\n"
               "       saved_workbook_check list FILE\n"
               "       saved_workbook_check has FILE CELL INPUT\n"
               "       saved_workbook_check make FILE ROWS\n");
    return 2;
  }
  if (make) return make_workbook(std::filesystem::path(args[1]), args[2]);
  const auto doc = load(std::filesystem::path(args[1]));
  if (!doc) return fail(doc.error());
  if (column) return check_column(*doc);
  if (list) return list_inputs(*doc);
  if (has) return has_input(*doc, args[2], args[3]);
  std::map<std::string, std::string> want;
  for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
    want.emplace(std::string(args[i]), std::string(args[i + 1]));
  }
  return check_cells(*doc, want);
}
