#include "model/cell_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>

namespace quillo {
namespace {

// Random inserts, assignments and erasures, by key and by iterator, checked after each step
// against an ordered map: collisions, backward shifts past the table's end and the move of the
// last entry into a hole all occur on this small grid.
TEST(CellMap, AgreesWithAnOrderedMapThroughRandomEdits) {
  std::mt19937 random(7);
  CellMap<std::string> map;
  std::map<std::tuple<std::uint32_t, std::uint32_t>, std::string> model;
  for (int step = 0; step < 20000; ++step) {
    const CellCoord cell{static_cast<std::uint32_t>(random() % 40),
                         static_cast<std::uint32_t>(random() % 60)};
    const std::string text = std::to_string(step) + std::string(step % 3 == 0 ? 20 : 0, 'x');
    switch (random() % 5) {
      case 0:
      case 1:
        map.insert_or_assign(cell, text);
        model[{cell.col, cell.row}] = text;
        break;
      case 2:
        EXPECT_EQ(map.try_emplace(cell, text).second,
                  model.emplace(std::tuple{cell.col, cell.row}, text).second);
        break;
      case 3:
        EXPECT_EQ(map.erase(cell), model.erase({cell.col, cell.row}));
        break;
      case 4:
        if (const auto it = map.find(cell); it != map.end()) {
          map.erase(it);
          model.erase({cell.col, cell.row});
        }
        break;
    }
    ASSERT_EQ(map.size(), model.size());
    if (step % 500 == 0) {
      for (const auto& [key, text_there] : model) {
        const auto found = map.find({std::get<0>(key), std::get<1>(key)});
        ASSERT_NE(found, map.end());
        EXPECT_EQ(found->second, text_there);
      }
      std::size_t walked = 0;
      for (const auto& [c, t] : map) {
        EXPECT_EQ(model.at({c.col, c.row}), t);
        ++walked;
      }
      EXPECT_EQ(walked, model.size());
    }
  }
}

TEST(CellMap, WalksInInsertionOrderAndErasesWhileWalking) {
  CellMap<int> map;
  for (std::uint32_t i = 0; i < 100; ++i) map[{i % 7, i}] = static_cast<int>(i);
  int expected = 0;
  for (const auto& [cell, value] : map) EXPECT_EQ(value, expected++);

  // Erasing the odd values while walking visits every entry once.
  int visited = 0;
  for (auto it = map.begin(); it != map.end();) {
    ++visited;
    it = it->second % 2 ? map.erase(it) : std::next(it);
  }
  EXPECT_EQ(visited, 100);
  EXPECT_EQ(map.size(), 50u);
  EXPECT_EQ(erase_if(map, [](const auto& entry) { return entry.second % 4 == 0; }), 25u);
  for (std::uint32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(map.contains({i % 7, i}), i % 4 == 2) << i;
  }
}

TEST(CellMap, EqualityIgnoresOrderAndCopiesAreIndependent) {
  CellMap<std::string> a{{{0, 0}, "1"}, {{1, 0}, "=A1"}};
  CellMap<std::string> b;
  b.emplace(CellCoord{1, 0}, "=A1");
  b.emplace(CellCoord{0, 0}, "1");
  EXPECT_EQ(a, b);
  CellMap<std::string> c = a;
  c.at({0, 0}) = "2";
  EXPECT_NE(a, c);
  a = c;
  EXPECT_EQ(a.at({0, 0}), "2");
  EXPECT_EQ(a.count({0, 0}), 1u);
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_FALSE(a.contains({0, 0}));
  EXPECT_EQ(c.size(), 2u);
}

// Views into the entries are good until the map reports a relocation.
TEST(CellMap, ReportsWhenEntriesMove) {
  CellMap<std::string> map;
  map.reserve(3);
  map[{0, 0}] = "a";
  map[{0, 1}] = "b";
  map[{0, 2}] = "c";
  const std::uint64_t before = map.relocations();
  map.insert_or_assign({0, 1}, "B");  // in place
  EXPECT_EQ(map.relocations(), before);
  map.erase({0, 0});  // the last entry moves into the hole
  EXPECT_NE(map.relocations(), before);
  EXPECT_EQ(map.begin()->second, "c");
  const std::uint64_t after_erase = map.relocations();
  for (std::uint32_t r = 10; r < 100; ++r) map[{0, r}] = "x";  // grows
  EXPECT_NE(map.relocations(), after_erase);
}

}  // namespace
}  // namespace quillo
