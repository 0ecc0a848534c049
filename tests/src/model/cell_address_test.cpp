/*
 * Tests conversion between A1-style text and zero-based column and row numbers, along with the
 * capped column reader, address formatting and the grid bounds check.
 */
#include "model/cell_address.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillo {
namespace {

TEST(CellAddress, ParsesReferences) {
  const struct {
    const char* text;
    std::uint32_t col, row;
  } cases[] = {
      {"a1", 0, 0},
      {"A1", 0, 0},
      {" $B$2\t", 1, 1},
      {"\u00A0$B$2\u3000", 1, 1},
      {"b$10", 1, 9},
      {"$c3", 2, 2},
      {"A01", 0, 0},
      {"XFD1048576", 16383, 1048575},
      {"XFE1", 16384, 0},
      {"A2000000", 0, 1999999},
      {"A4294967295", 0, 4294967294u},
  };
  // The parser trims whitespace around the text, no-break and ideographic spaces included. Letters
  // may be any case, and the row may have leading zeros. Places past the grid, such as XFE1, still
  // parse as long as they fit 32 bits.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_cell_reference(c.text), (CellCoord{c.col, c.row})) << c.text;
  }
}

TEST(CellAddress, RefusesWhatIsNoReference) {
  for (const char* text : {"",    "A0",     "A",           "1",
                           "1A",  "A1B",    "A-1",         "A+1",
                           "A 1", "A1.5",   "$$A1",        "A$$1",
                           "$",   "A$",     "A4294967296", "A99999999999999999999",
                           "É1",  "A1\xC2", "ZZZZZZZZ1",   "MWLQKWV1"}) {
    // The one-based row must fit 32 bits, which A4294967296 does not. ZZZZZZZZ and MWLQKWV are
    // columns whose one-based number overflows.
    EXPECT_EQ(parse_cell_reference(text), std::nullopt) << text;
  }
}

TEST(CellAddress, ColumnLettersRoundTrip) {
  const struct {
    std::uint32_t col;
    const char* letters;
  } cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},   {51, "AZ"},
               {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  // Letters are bijective base 26: AA is 1*26+1 = 27 one-based, so index 26, and ZZ is 26*26+26 =
  // 702, so index 701.
  for (const auto& c : cases) {
    EXPECT_EQ(column_letters(c.col), c.letters);
    EXPECT_EQ(column_index_from_letters(c.letters), c.col) << c.letters;
  }
  EXPECT_EQ(column_index_from_letters("xfd"), 16383u);
  EXPECT_EQ(column_index_from_letters("aZ"), 51u);
  // The largest column has letters, but they overflow 32 bits when read back.
  EXPECT_EQ(column_letters(4294967295u), "MWLQKWV");
  EXPECT_EQ(column_index_from_letters("MWLQKWU"), 4294967294u);
  for (const char* bad : {"", "MWLQKWV", "A1", "A$", "ZZZZZZZZ"}) {
    EXPECT_EQ(column_index_from_letters(bad), std::nullopt) << bad;
  }
}

// Readers of references far past the grid hold the number at a cap instead of failing, so the
// place they report stays exact up to it.
TEST(CellAddress, ColumnNumbersAreHeldAtTheirCap) {
  constexpr std::uint64_t kFar = std::uint64_t{1} << 40;
  const struct {
    const char* letters;
    std::uint64_t cap;
    std::optional<std::uint64_t> number;
  } cases[] = {
      {"A", 16385, 1},
      {"xfd", 16385, 16384},
      {"XFE", 16385, 16385},
      {"XFF", 16385, 16385},
      {"MWLQKWV", kFar, 4294967296},
      {"ZZZZZZZZZZZZZZZZZZZZ", kFar, kFar},
      {"", kFar, std::nullopt},
      {"A1", kFar, std::nullopt},
      {"ZZZZZZZZZZZZ$", 16385, std::nullopt},
  };
  for (const auto& c : cases) {
    // Letters past the cap give the cap itself, so XFE and XFF both read as 16385. Any character
    // that is not a letter gives no number, even after letters that already passed the cap.
    EXPECT_EQ(column_number_from_letters(c.letters, c.cap), c.number) << c.letters;
  }
}

TEST(CellAddress, FormatsAddressesWithSaturatedRow) {
  EXPECT_EQ(format_cell_address(2, 9), "C10");
  EXPECT_EQ(format_cell_address(0, 0), "A1");
  EXPECT_EQ(format_cell_address(16383, 1048575), "XFD1048576");
  EXPECT_EQ(format_cell_address(0, 4294967294u), "A4294967295");
  // Row 4294967295 has no one-based number in 32 bits, so it prints the same as the row below it.
  EXPECT_EQ(format_cell_address(0, 4294967295u), "A4294967295");
}

TEST(CellAddress, RangeInGrid) {
  const struct {
    std::uint32_t c0, r0, c1, r1;
    bool inside;
  } cases[] = {
      {0, 0, 16383, 1048575, true},  {5, 5, 5, 5, true},  {0, 0, 16384, 0, false},
      {1, 0, 0, 0, false},           {0, 1, 0, 0, false}, {0, 1048576, 0, 1048576, false},
      {0, 0, 4294967295u, 0, false},
  };
  for (const auto& c : cases) {
    // A range is inside only when its start does not exceed its end on either axis and its end
    // lies within XFD1048576.
    EXPECT_EQ(range_in_grid(c.c0, c.r0, c.c1, c.r1), c.inside)
        << c.c0 << ',' << c.r0 << ',' << c.c1 << ',' << c.r1;
  }
}

}  // namespace
}  // namespace quillo
