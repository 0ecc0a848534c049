#include "doc/doc_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/doc_cells.h"
#include "doc/doc_settings.h"
#include "doc/doc_sheets.h"

namespace quillo {
namespace {

using zarn::crdt::Document;
using zarn::crdt::ObjId;
using zarn::crdt::ObjType;

// A workbook as a first start makes it: one sheet, one typed cell.
Document begun_here(std::string_view sheet, std::uint32_t col, std::string_view input) {
  Document doc;
  doc_append_sheet_without_identity(doc, sheet);
  doc_write_cell_input(doc, 0, col, 0, input);
  doc.commit();
  return doc;
}

// Every input of every sheet, as "sheet col input", sorted: what no merge may lose.
std::vector<std::string> contents(const Document& doc) {
  std::vector<std::string> out;
  const auto names = doc_sheet_names(doc);
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::uint32_t col = 0; col < 3; ++col) {
      const auto input = doc_read_cell_input(doc, i, col, 0);
      if (!input.empty()) out.push_back(names[i] + " " + std::to_string(col) + " " + input);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(DocRoot, TwoWorkbooksBegunApartKeepEverySheetWhenMergedEitherWay) {
  const Document one = begun_here("Sheet1", 0, "111");
  const Document two = begun_here("Sheet1", 1, "222");
  EXPECT_TRUE(doc_on_shared_root(one));
  const std::vector<std::string> both{"Sheet1 0 111", "Sheet1 1 222"};
  for (const bool one_first : {true, false}) {
    Document merged;
    ASSERT_TRUE(merged.merge(one_first ? one : two));
    ASSERT_TRUE(merged.merge(one_first ? two : one));
    EXPECT_EQ(contents(merged), both) << (one_first ? "one, then two" : "two, then one");
  }
  // The shared first change is one change, whoever made it.
  Document merged;
  ASSERT_TRUE(merged.merge(one));
  const auto before = merged.heads();
  ASSERT_TRUE(merged.merge(doc_shared_root()));
  EXPECT_EQ(merged.heads(), before);
}

TEST(DocRoot, AHistoryBegunElsewhereIsCopiedTheSameWayInEveryProcess) {
  // As a program whose workbooks each made their own containers wrote it.
  Document legacy;
  const auto wb = legacy.put_object(ObjId::root(), "wb", ObjType::Map);
  ASSERT_TRUE(wb);
  ASSERT_TRUE(legacy.put_object(*wb, "sheets", ObjType::List));
  legacy.commit();
  doc_append_sheet(legacy, "Data", "0b0c6a55-8f8e-4c0b-9d0c-4a4a1f1b2c3d");
  doc_write_cell_input(legacy, 0, 2, 0, "=1+2");
  WorkbookConventions settings;
  settings.currency = Currency::EUR;
  doc_write_settings(legacy, settings);
  legacy.commit();
  ASSERT_FALSE(doc_on_shared_root(legacy));

  const Document copy = doc_rerooted(legacy);
  EXPECT_TRUE(doc_on_shared_root(copy));
  EXPECT_EQ(contents(copy), std::vector<std::string>{"Data 2 =1+2"});
  EXPECT_EQ(doc_sheet_identity(copy, 0), doc_sheet_identity(legacy, 0));
  EXPECT_EQ(doc_read_settings(copy).currency, Currency::EUR);
  // Two processes copying the same history make the same change, so their copies merge as one.
  const Document again = doc_rerooted(legacy.fork());
  EXPECT_EQ(again.heads(), copy.heads());
  Document running = begun_here("Sheet1", 0, "7");
  ASSERT_TRUE(running.merge(copy));
  ASSERT_TRUE(running.merge(again));
  EXPECT_EQ(contents(running), (std::vector<std::string>{"Data 2 =1+2", "Sheet1 0 7"}));
}

}  // namespace
}  // namespace quillo
