// Reads the workbook file that a window run saved, with the program's own decoder, and says
// whether it holds what the window scripts expect. The scripts call it in a loop to wait for a
// save to land, and once more at the end for the verdict.
//
//   saved_workbook_check cells FILE [CELL INPUT]...
//       a blank workbook (one sheet "Sheet1", no formats, charts or comments) holding exactly
//       these inputs
//   saved_workbook_check column FILE
//       a blank workbook whose only inputs are 1, 2, …, k in A1, A2, …, Ak: edits typed one
//       after another and saved as a prefix of them; prints k
//   saved_workbook_check list FILE
//       prints "sheets N", then one line "SHEET CELL INPUT" per input of every sheet and one
//       "SHEET CELL format KIND" per formatted cell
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
    if (found == got->end() || found->second != std::to_string(i)) {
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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool cells = args.size() >= 2 && args[0] == "cells" && args.size() % 2 == 0;
  const bool column = args.size() == 2 && args[0] == "column";
  const bool list = args.size() == 2 && args[0] == "list";
  if (!cells && !column && !list) {
    fmt::print(stderr,
               "usage: saved_workbook_check cells FILE [CELL INPUT]...\n"
               "       saved_workbook_check column FILE\n"
               "       saved_workbook_check list FILE\n");
    return 2;
  }
  const auto doc = load(std::filesystem::path(args[1]));
  if (!doc) return fail(doc.error());
  if (column) return check_column(*doc);
  if (list) return list_inputs(*doc);
  std::map<std::string, std::string> want;
  for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
    want.emplace(std::string(args[i]), std::string(args[i + 1]));
  }
  return check_cells(*doc, want);
}
