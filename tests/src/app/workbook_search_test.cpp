/*
 * Checks the search catalogue built from projected sheets. build_search_catalog turns a list of
 * ProjectedSheet into a WorkbookSearchProvider whose catalog holds one entry per sheet and one per
 * cell with input. update_search_catalog re-indexes that catalog in place, and WorkbookSearch
 * wraps the provider to answer queries, report name and statistics, and resolve open actions. A
 * WorkbookSearch copied before an update sees the update, so copies share one catalog. The last
 * tests drive the same path through the application fixture: typing, renaming and importing, with
 * queries from the test thread and from another thread.
 */
#include "app/workbook_search.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <thread>
#include <vector>

#include "app/action_resources.h"
#include "app_fixture.h"
#include "doc/doc_sheets.h"
#include "interchange/records/sheet_grid.h"

namespace quillo::testing {
namespace {

namespace search = zarn::ui::search::provider;
using zarn::actions::ActionAddress;

// Builds the address string a search result carries: the result prefix followed by the encoded
// resource and action pair, as given by sheet_open_address or cell_open_address.
std::string open_address(std::pair<std::string, std::string> open) {
  return std::string(search::SearchResult::kActionAddressPrefix) +
         ActionAddress{open.first, open.second}.encode();
}

// One sheet with identity "s1": A1 holds 5, and B1 holds =A1*2 shown as 10. Each cell is given as
// raw input, shown text, column, row. The name lets a rename keep the same identity under another
// title.
std::vector<ProjectedSheet> small_workbook(std::string name = "Sheet1") {
  using Cells = std::vector<ProjectedCell>;
  return {{"s1", std::move(name),
           CopyOnWrite(Cells{{"5", "5", 0, 0}, {"=A1*2", "10", 1, 0}})}};
}

// Keeps only the titles, in result order, so comparisons ignore subtitles and addresses.
std::vector<std::string> titles(const std::vector<search::SearchResult>& results) {
  std::vector<std::string> out;
  for (const auto& r : results) out.push_back(r.title);
  return out;
}

TEST(WorkbookSearch, IndexesOneEntryPerSheetAndPerNonEmptyCell) {
  auto sheets = small_workbook();
  sheets[0].cells.edit().push_back({"", "", 2, 0});        // no input: no entry
  sheets[0].cells.edit().push_back({"'text", "", 0, 11});  // nothing shown: the raw input as subtitle
  const WorkbookSearchProvider provider = build_search_catalog(sheets);
  const search::SearchCatalog& catalog = *provider.catalog;

  EXPECT_EQ(catalog.name(), "Quillo");
  // Four entries: the sheet, A1, B1 and the cell at column 0, row 11, which has input but no shown
  // text. The cell with neither adds none.
  EXPECT_EQ(catalog.stats().entries, 4u);
  EXPECT_TRUE(catalog.contains("quillo.sheet:s1"));
  EXPECT_TRUE(catalog.contains("quillo.cell:s1:0:0"));
  EXPECT_TRUE(catalog.contains("quillo.cell:s1:1:0"));
  EXPECT_FALSE(catalog.contains("quillo.cell:s1:2:0"));

  const auto sheet = catalog.search_limited("sheet1", 10);
  ASSERT_FALSE(sheet.empty());
  // A sheet result is grouped under "Sheets", titled by the sheet name and addressed to open the
  // sheet, with both optional fields unset.
  EXPECT_EQ(sheet.front(),
            (search::SearchResult{"Sheets", "Sheet1", open_address(sheet_open_address("s1")),
                                  std::nullopt, std::nullopt, 0.0}));

  const auto a1 = catalog.search_limited("A1", 10);
  // A cell is titled by its sheet-qualified A1 name; when the input equals the shown text, the
  // subtitle is the shown text alone.
  const search::SearchResult expected_a1{
      "Sheet cells", "Sheet1!A1",  open_address(cell_open_address("s1", 0, 0)),
      "5",           std::nullopt, 0.0};
  EXPECT_NE(std::find(a1.begin(), a1.end(), expected_a1), a1.end());

  // Found by its formula, its shown text and its qualified name.
  for (const std::string_view query : {"=A1*2", "10", "Sheet1!B1"}) {
    const auto found = catalog.search_limited(query, 10);
    // When the input differs from the shown text, the subtitle joins them as "shown · input", here
    // "10 · =A1*2".
    const search::SearchResult expected_b1{
        "Sheet cells", "Sheet1!B1",  open_address(cell_open_address("s1", 1, 0)),
        "10 · =A1*2",  std::nullopt, 0.0};
    EXPECT_NE(std::find(found.begin(), found.end(), expected_b1), found.end()) << query;
  }

  // Row index 11 is named A12: columns become letters and rows count from 1.
  const auto a12 = catalog.search_limited("A12", 10);
  ASSERT_EQ(titles(a12), std::vector<std::string>{"Sheet1!A12"});
  EXPECT_EQ(a12.front().subtitle, "'text");
}

TEST(WorkbookSearch, ReindexLeavesUnchangedEntriesAndRemovesVanishedOnes) {
  WorkbookSearchProvider provider = build_search_catalog(small_workbook());
  const auto revision = provider.catalog->stats().revision;

  // Re-indexing the same sheets leaves the revision where it was.
  update_search_catalog(provider, small_workbook());
  EXPECT_EQ(provider.catalog->stats().revision, revision);

  auto without_b1 = small_workbook();
  without_b1[0].cells.edit().pop_back();
  update_search_catalog(provider, without_b1);
  // The sheet and A1 remain.
  EXPECT_EQ(provider.catalog->stats().entries, 2u);
  EXPECT_FALSE(provider.catalog->contains("quillo.cell:s1:1:0"));
  EXPECT_TRUE(provider.catalog->contains("quillo.cell:s1:0:0"));
  EXPECT_TRUE(provider.catalog->search_limited("=A1*2", 10).empty());

  // A rename re-posts the sheet and every cell under its new qualified names.
  update_search_catalog(provider, small_workbook("Costs"));
  // After the rename, the sheet, A1 and B1 are indexed again, since this workbook holds B1 once
  // more.
  EXPECT_EQ(provider.catalog->stats().entries, 3u);
  EXPECT_TRUE(provider.catalog->search_limited("Sheet1", 10).empty());
  const auto costs = titles(provider.catalog->search_limited("Costs", 10));
  for (const char* title : {"Costs", "Costs!A1", "Costs!B1"}) {
    EXPECT_NE(std::find(costs.begin(), costs.end(), title), costs.end()) << title;
  }

  // An empty workbook removes every entry, sheets included.
  update_search_catalog(provider, {});
  EXPECT_EQ(provider.catalog->stats().entries, 0u);
}

TEST(WorkbookSearch, ResolvesOnlyTheOpenActionOfAnIndexedCell) {
  WorkbookSearchProvider provider = build_search_catalog(small_workbook());
  const WorkbookSearch handed_out(provider);

  const auto [resource, action] = cell_open_address("s1", 1, 0);
  const auto resolved = handed_out.resolve(ActionAddress{resource, action});
  ASSERT_TRUE(resolved);
  // The resolved resource carries the same address as cell_resource for the same cell.
  EXPECT_EQ(resolved->address, cell_resource("s1", 1, 0).address);
  EXPECT_EQ(resolved->address, "quillo.cell:s1:1:0");

  // A picked search result reaches the same resource.
  const auto b1 = handed_out.search_limited("=A1*2", 10);
  ASSERT_EQ(b1.size(), 1u);
  ASSERT_TRUE(handed_out.resolve_result(b1.front()));
  EXPECT_EQ(handed_out.resolve_result(b1.front())->address, "quillo.cell:s1:1:0");

  const auto [sheet, open] = sheet_open_address("s1");
  // Each of these is refused: another action on an indexed cell, the sheet's own open action, an
  // open on a cell that is not indexed, and an empty address.
  const ActionAddress others[] = {
      {resource, "delete"}, {sheet, open}, {"quillo.cell:s1:5:5", "open"}, {"", ""}};
  for (const ActionAddress& other : others) {
    EXPECT_FALSE(handed_out.resolve(other)) << other.encode();
  }

  // Copies handed out earlier see the re-index.
  auto without_b1 = small_workbook();
  without_b1[0].cells.edit().pop_back();
  update_search_catalog(provider, without_b1);
  // The copy made before the re-index no longer resolves the removed cell.
  EXPECT_FALSE(handed_out.resolve(ActionAddress{resource, action}));
  EXPECT_TRUE(handed_out.search_limited("=A1*2", 10).empty());
}

TEST(WorkbookSearch, ProviderAnswersNameStatisticsAndLimitsPlainSearches) {
  ProjectedSheet sheet{"s1", "Budget", {}};
  for (std::uint32_t row = 0; row < 300; ++row) {
    sheet.cells.edit().push_back({"budget", "budget", 0, row});
  }
  const WorkbookSearchProvider provider = build_search_catalog({sheet});
  const WorkbookSearch handed_out(provider);

  EXPECT_EQ(handed_out.name(), "Quillo");
  // Statistics report the catalog's revision.
  EXPECT_EQ(handed_out.statistics(), provider.catalog->stats().revision);
  // A plain search returns at most 256 results. A limited search with room for 400 returns all 301
  // matches: 300 cells plus the sheet named "Budget".
  EXPECT_EQ(handed_out.search("budget").size(), 256u);
  EXPECT_EQ(handed_out.search_limited("budget", 400).size(), 301u);
}

TEST(WorkbookSearch, RefreshReindexesTheApplicationsCatalogue) {
  AppFixture f;
  // A fresh application indexes its one sheet and no cells.
  EXPECT_EQ(f.app.search().catalog->stats().entries, 1u);  // the sheet alone
  f.type({{0, 0, "5"}, {1, 0, "=A1*2"}});

  const auto providers = f.widget().search_provider();
  ASSERT_EQ(providers.size(), 1u);
  const search::SearchProvider& provider = *providers.front();
  EXPECT_EQ(provider.name(), "Quillo");
  EXPECT_EQ(titles(provider.search("=A1*2")), std::vector<std::string>{"Sheet1!B1"});

  const std::string identity = *doc_sheet_identity(f.doc, 0);
  // Clearing B1 removes its entry, and the provider fetched earlier sees that.
  f.type({{1, 0, ""}});
  EXPECT_TRUE(provider.search("=A1*2").empty());
  EXPECT_FALSE(f.app.search().catalog->contains(cell_resource_id(identity, 1, 0)));
  EXPECT_TRUE(f.app.search().catalog->contains(cell_resource_id(identity, 0, 0)));

  f.dispatch(new_rename_sheet_action(0, identity, "Costs"));
  f.app.refresh_after_change(f.doc);
  // After the rename and the refresh, cells are titled under the new sheet name.
  EXPECT_EQ(titles(provider.search("Costs!A1")), std::vector<std::string>{"Costs!A1"});
}

// An imported sheet is found by the very next query, whichever thread asks and whether or not an
// edit came first, though the refresh left the indexing to the catalogue's next use.
TEST(WorkbookSearch, AQueryRightAfterAnImportFindsTheImportedCells) {
  constexpr std::uint32_t kRows = 200;
  std::vector<PlacedCell> cells;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    // PlacedCell gives the row before the column. Column A holds the text "needle N", and column B
    // shows 2 with the formula =A(N+1), so row index 137 is A138 and B138 points at A138.
    cells.push_back({row, 0, GridCell{fmt::format("needle {}", row), std::nullopt, 0, 0}});
    cells.push_back({row, 1, GridCell{"2", fmt::format("=A{}", row + 1), 0, 0}});
  }
  const std::vector<ImportedGrid> grids = {ImportedGrid("Data", kRows, 2, cells)};
  // The best match, or none.
  const auto best = [](const search::SearchProvider& provider, std::string_view query) {
    const auto found = provider.search_limited(query, 1);
    return found.empty() ? std::string() : found.front().title;
  };

  for (const bool from_another_thread : {false, true}) {
    for (const bool edit_first : {false, true}) {
      // Labels the four combinations of thread and edit order in any failure.
      SCOPED_TRACE(::testing::Message() << from_another_thread << edit_first);
      AppFixture f;
      const auto earlier = f.widget().search_provider();  // handed out before the import
      ASSERT_TRUE(f.app.apply_imported_sheets(f.doc, grids).has_value());
      if (edit_first) f.type({{2, 0, "late arrival"}});
      const auto ask = [&] {
        EXPECT_EQ(best(*earlier.front(), "needle 137"), "Data!A138");
        EXPECT_EQ(best(*f.widget().search_provider().front(), "B138 =A138"), "Data!B138");
        // The typed cell at column 2, row 0 is titled Data!C1, so the edit landed in the imported
        // sheet.
        EXPECT_EQ(best(*earlier.front(), "late arrival"), edit_first ? "Data!C1" : "");
      };
      if (from_another_thread) {
        std::thread(ask).join();
      } else {
        ask();
      }
      // Two sheets plus two cells per imported row is 402 entries, with one more when C1 was
      // typed.
      EXPECT_EQ(f.app.search().catalog->stats().entries, 2 + 2 * kRows + (edit_first ? 1 : 0));
      const auto found = earlier.front()->search_limited("needle 5", 1);
      ASSERT_EQ(found.size(), 1u);
      const auto resolved = earlier.front()->resolve_result(found.front());
      ASSERT_TRUE(resolved);
      // The imported sheet sits at index 1; the best match for "needle 5" is its cell at column 0,
      // row 5.
      EXPECT_EQ(resolved->address, cell_resource_id(*doc_sheet_identity(f.doc, 1), 0, 5));
    }
  }
}

}  // namespace
}  // namespace quillo::testing
