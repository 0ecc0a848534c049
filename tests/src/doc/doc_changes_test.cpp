// Reading what later changes wrote: the cells of each sheet, or nothing when a change wrote
// more than cells, charts and comments.

#include "doc/doc_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "doc/doc_cells.h"
#include "doc_fixture.h"

namespace quillo::testing {
namespace {

using Written = std::map<std::size_t, std::set<std::pair<std::uint32_t, std::uint32_t>>>;

// Turns the written cells into a map from sheet index to a set of (column, row), so comparison
// ignores order and repeats. A null result, which stands for a change that wrote more than cells,
// charts and comments, stays null.
std::optional<Written> written_as_sets(const Document& doc,
                                       const std::vector<zarn::crdt::ChangeHash>& heads) {
  const auto written = doc_cells_written_since(doc, heads);
  if (!written) return std::nullopt;
  Written out;
  for (const auto& sheet : *written) {
    for (const CellCoord cell : sheet.cells) out[sheet.sheet].insert({cell.col, cell.row});
  }
  return out;
}

TEST(DocChanges, CellsWrittenSinceEarlierHeads) {
  struct Case {
    const char* name;
    std::function<void(Document&)> change;
    std::optional<Written> expected;
  };
  // Cell writes, clears and formats are listed by sheet index. A chart, or a cells-map key that
  // names no cell, gives an empty result. A rename, a colour, a new sheet, a settings change or a
  // cell stored under a key with a leading zero gives null.
  const std::vector<Case> cases = {
      {"new cell", [](Document& d) { doc_write_cell_input(d, 0, 2, 3, "x"); },
       Written{{0, {{2, 3}}}}},
      {"cell of the second sheet", [](Document& d) { doc_write_cell_input(d, 1, 0, 0, "y"); },
       Written{{1, {{0, 0}}}}},
      {"cleared cell", [](Document& d) { doc_write_cell_input(d, 0, 0, 0, ""); },
       Written{{0, {{0, 0}}}}},
      {"format", [](Document& d) { doc_write_cell_format(d, 0, 0, 0, NumberFormat{}); },
       Written{{0, {{0, 0}}}}},
      {"chart",
       [](Document& d) {
         const auto charts = *doc_sheet_submap_or_create(d, 0, "charts");
         (void)d.put(raw_map(d, charts, "c1"), "title", std::string("t"));
       },
       Written{}},
      {"key that names no cell",
       [](Document& d) { (void)d.put(*doc_cells_map(d, 0), "notes", std::string("n")); },
       Written{}},
      {"rename", [](Document& d) { doc_rename_sheet(d, 0, "New"); }, std::nullopt},
      {"colour", [](Document& d) { doc_write_sheet_color(d, 1, 3); }, std::nullopt},
      {"sheet added", [](Document& d) { doc_append_sheet(d, "S3", ""); }, std::nullopt},
      {"settings",
       [](Document& d) { (void)d.put(doc_settings_map(d), "currency", std::string("EUR")); },
       std::nullopt},
      {"cell under a key with a leading zero",
       [](Document& d) { (void)raw_map(d, *doc_cells_map(d, 0), "03,4"); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = workbook_with_sheets({kSheetA, kSheetB});
    // A committed A1 gives the "cleared cell" case something to clear.
    doc_write_cell_input(doc, 0, 0, 0, "1");
    doc.commit();
    const auto before = doc.heads();
    // Written on a peer and merged, as a change that did not come from the shell.
    Document peer = doc.fork();
    c.change(peer);
    peer.commit();
    ASSERT_TRUE(doc.merge(peer));
    EXPECT_EQ(written_as_sets(doc, before), c.expected);
  }
}

TEST(DocChanges, StoredCellReadsAsTheSheetReadsIt) {
  Document doc = workbook_with_sheets({kSheetA});
  doc_write_cell_input(doc, 0, 1, 1, "=A1*2");
  doc_write_cell_format(doc, 0, 1, 1, parse_number_format("0.00%"));
  doc_write_cell_format(doc, 0, 2, 2, NumberFormat{});
  const SheetContents sheet = doc_read_sheet(doc, 0, Currency::USD);
  // The stored cell must match the sheet read for a formatted formula, a cell with only a general
  // format and a cell with no entry at all.
  for (const CellCoord cell : {CellCoord{1, 1}, CellCoord{2, 2}, CellCoord{5, 5}}) {
    const StoredCell stored = doc_read_stored_cell(doc, 0, cell, Currency::USD);
    const auto raw = sheet.raw_inputs.find(cell);
    EXPECT_EQ(stored.raw, raw == sheet.raw_inputs.end() ? "" : raw->second);
    const auto format = sheet.formats.find(cell);
    EXPECT_EQ(stored.format.has_value(), format != sheet.formats.end());
    if (stored.format && format != sheet.formats.end()) {
      EXPECT_EQ(*stored.format, format->second);
    }
  }
  // Every key here came from the writers, so the sheet reports them as canonical.
  EXPECT_TRUE(sheet.canonical_keys);
}

}  // namespace
}  // namespace quillo::testing
