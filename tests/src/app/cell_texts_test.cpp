#include "app/cell_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillo {
namespace {

struct Pair {
  std::string raw;
  std::string shown;
};

// Inline and on the heap, at the edge between them, with the display text kept once or apart.
std::vector<Pair> pairs() {
  return {
      {"", ""},
      {"", "#N/A"},
      {"12", "12"},
      {"=A1*2", "246"},
      {"0.5", "50.00%"},
      {std::string(30, 'a'), std::string(30, 'a')},  // kept once, fills the inline room
      {std::string(20, 'r'), std::string(10, 's')},  // 30 bytes together: inline
      {std::string(20, 'r'), std::string(11, 's')},  // 31: one allocation
      {std::string(31, 'b'), std::string(31, 'b')},  // kept once, on the heap
      {std::string(5000, 'x'), "#VALUE!"},
      {std::string("a\0b", 3), std::string("\0", 1)},  // texts may hold any byte
  };
}

TEST(CellTexts, GivesBackBothTextsThroughCopiesAndMoves) {
  for (const Pair& p : pairs()) {
    SCOPED_TRACE(p.raw.substr(0, 40) + " / " + p.shown.substr(0, 40));
    CellTexts texts(p.raw, p.shown);
    EXPECT_EQ(texts.raw(), p.raw);
    EXPECT_EQ(texts.shown(), p.shown);

    CellTexts copy = texts;
    EXPECT_EQ(copy, texts);
    CellTexts moved = std::move(copy);
    EXPECT_EQ(moved.raw(), p.raw);
    EXPECT_EQ(moved.shown(), p.shown);
    EXPECT_EQ(copy.raw(), "");  // a moved-from pair is empty, as a new one is
    EXPECT_EQ(copy.shown(), "");

    // Assigning over every other kind, and onto itself.
    for (const Pair& q : pairs()) {
      CellTexts other(q.raw, q.shown);
      other = texts;
      EXPECT_EQ(other, texts);
      CellTexts target(q.raw, q.shown);
      target = CellTexts(p.raw, p.shown);
      EXPECT_EQ(target, texts);
    }
    CellTexts& same = texts;
    texts = same;
    EXPECT_EQ(texts.raw(), p.raw);
    EXPECT_EQ(texts.shown(), p.shown);
  }
}

TEST(CellTexts, ReplacingTextsWithViewsOfThemselvesKeepsThem) {
  for (const Pair& p : pairs()) {
    CellTexts texts(p.raw, p.shown);
    // The new pair is built from views into the old storage before it replaces it.
    texts = CellTexts(texts.raw(), texts.raw());
    EXPECT_EQ(texts.raw(), p.raw);
    EXPECT_EQ(texts.shown(), p.raw);
  }
}

TEST(CellTexts, EqualOnlyWhenBothTextsAre) {
  EXPECT_EQ(CellTexts("5", "5"), CellTexts("5", "5"));
  EXPECT_NE(CellTexts("5", "5"), CellTexts("5", "5.00"));
  EXPECT_NE(CellTexts("55", ""), CellTexts("5", "5"));
  EXPECT_EQ(CellTexts(), CellTexts("", ""));
}

}  // namespace
}  // namespace quillo
