/*
 * Checks the reference helpers against tables of formula texts. It covers finding cell and range
 * references with their spans, shifting the relative parts by a column and row offset, and
 * rewriting references when a row or column is inserted or deleted. `found` flattens each finder
 * result into one string so that a whole formula is compared at once, and `rewrite` sends each
 * `Change` to its matching rewrite function. The cases cover quoted text, function names such as
 * LOG10, malformed identifiers, and indices at or beyond the grid's edge and the 32-bit row limit.
 */
#include "formula/references.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quillo {
namespace {

// "TEXT@start-end" for every found reference, joined by blanks.
std::string found(std::string_view formula) {
  std::string out;
  for (const auto& r : find_formula_references(formula)) {
    // The blank goes only between entries, so a formula with no references yields an empty string,
    // which is what those cases expect.
    if (!out.empty()) out += ' ';
    // The text is the uppercased, corner-ordered form and the end is exclusive: in =SUM(A1:B2)+c3
    // the range spans 5-10 and C3 spans 12-14.
    out += r.text + '@' + std::to_string(r.start) + '-' + std::to_string(r.end);
  }
  return out;
}

// Spaces around a colon still join a range, and its span covers them. A colon followed by a
// non-reference leaves just the first cell, and a third corner starts a new reference. With UTF-8
// literals the é case puts A1 at 6-8, not at byte 8, so offsets count code points.
TEST(FindReferences, FindsCellsAndRangesInTextOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"=SUM(A1:B2)+c3", "A1:B2@5-10 C3@12-14"},
      {"=B2 : A1", "A1:B2@1-8"},
      {"=$b$2:a1", "A1:B2@1-8"},
      {"=\"A1\"&B1", "B1@6-8"},
      {"=\"unclosed A1", ""},
      {"=LOG10(100)", ""},
      {"=LOG10 (100)", ""},
      {"=1E5+A1B", ""},
      {"=x.A1+2A1", ""},
      {"=A1:5", "A1@1-3"},
      {"=A1:FOO", "A1@1-3"},
      {"=A1:B2:C3", "A1:B2@1-6 C3@7-9"},
      {"=XFE1+a2000000", "XFE1@1-5 A2000000@6-14"},
      {"=\"\u00e9\u00e9\"&A1", "A1@6-8"},
      {"=x_A1", "A1@3-5"},
      {"A1", "A1@0-2"},
  };
  for (const auto& [formula, expected] : cases) EXPECT_EQ(found(formula), expected) << formula;
}

// Reversed corners are swapped so that c0,r0 is the top-left corner, zero-based: C1:A3 becomes
// columns 0-2 and rows 0-2.
TEST(FindReferences, ReportsNormalisedCorners) {
  const auto refs = find_formula_references("=C1:A3");
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].text, "A1:C3");
  EXPECT_EQ(refs[0].c0, 0u);
  EXPECT_EQ(refs[0].r0, 0u);
  EXPECT_EQ(refs[0].c1, 2u);
  EXPECT_EQ(refs[0].r1, 2u);
}

// Only parts without $ move, and a moved reference is uppercased with its leading zeros dropped
// ($a$007 becomes $A$7). Moves below the first line clamp there (B2:C3 moved 5 columns left gives
// A2:A3). Moves past the grid's edge are still written (XFD1 becomes XFE1), but the row stops at
// 4294967295. References naming no cell, and text not starting with "=", are left as written.
TEST(ShiftReferences, MovesRelativePartsOnly) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* input;
    std::int64_t dc, dr;
    const char* expected;
  } cases[] = {
      {"=A1+$B$2+C$3+$D4", 1, 2, "=B3+$B$2+D$3+$D6"},
      {"=A1", -5, -5, "=A1"},
      {"=C3", -1, -1, "=B2"},
      {"=$a$007+b2", 1, 0, "=$A$7+C2"},
      {"=A1:B2", 1, 1, "=B2:C3"},
      {"=A1:$B$2", 1, 1, "=B2:$B$2"},
      {"=B2:C3", -5, 0, "=A2:A3"},
      {"=SUM(A1)&\"A1\"&LOG10(A1)", 0, 1, "=SUM(A2)&\"A1\"&LOG10(A2)"},
      {"=\"A1\"&B1", 0, 1, "=\"A1\"&B2"},
      {"=1E5+x.A1+A1B+SUM", 1, 1, "=1E5+x.A1+A1B+SUM"},
      {"A1", 1, 1, "A1"},
      {" =A1", 1, 1, " =A1"},
      {"=A1", 0, 0, "=A1"},
      {"=XFD1", 1, 0, "=XFE1"},
      {"=A1048576", 0, 1, "=A1048577"},
      {"=A4294967295", 0, 1, "=A4294967295"},
      {"=A1", kMax, kMax, "=MWLQKWV4294967295"},
      {"=B2", kMin, kMin, "=A1"},
      // References that address no cell are never revived.
      {"=A0", 1, 0, "=A0"},
      {"=A0", 0, 1, "=A0"},
      {"=A4294967296", 0, -1, "=A4294967296"},
      {"=A99999999999999999999", 0, -1, "=A99999999999999999999"},
      {"=XFE1", -1, 0, "=XFE1"},
      {"=ZZZZZZZ1", -1, 0, "=ZZZZZZZ1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shift_formula_references(c.input, c.dc, c.dr), c.expected)
        << c.input << " by " << c.dc << "," << c.dr;
  }
}

enum class Change { RowDelete, RowInsert, ColumnDelete, ColumnInsert };

std::string rewrite(Change change, std::string_view input, std::uint32_t index) {
  switch (change) {
    case Change::RowDelete:
      return rewrite_formula_for_row_delete(input, index);
    case Change::RowInsert:
      return rewrite_formula_for_row_insert(input, index);
    case Change::ColumnDelete:
      return rewrite_formula_for_column_delete(input, index);
    case Change::ColumnInsert:
      return rewrite_formula_for_column_insert(input, index);
  }
  // Reached only by a value outside the enum. It keeps every path returning.
  return {};
}

// Deleting a line turns references on it into #REF! and moves later ones, $-anchored too, up by
// one. For example, row index 1: A2 becomes #REF! and $A$3 becomes $A$2. A range shrinks, or gets
// #REF! at the corner that was deleted. Inserting moves references at or after the index down by
// one, even past the grid's edge, but not beyond row 4294967295. Unaffected references keep their
// case (=a1 stays =a1).
TEST(RewriteReferences, FollowsInsertedAndDeletedLines) {
  const struct {
    Change change;
    std::uint32_t index;
    const char* input;
    const char* expected;
  } cases[] = {
      {Change::RowDelete, 1, "=A1+A2+A3+$A$3", "=A1+#REF!+A2+$A$2"},
      {Change::RowDelete, 2, "=SUM(A1:A5)", "=SUM(A1:A4)"},
      {Change::RowDelete, 0, "=SUM(A1:A5)", "=SUM(#REF!:A4)"},
      {Change::RowDelete, 4, "=SUM(A1:A5)", "=SUM(A1:#REF!)"},
      {Change::RowDelete, 0, "=\"B2\"&B2", "=\"B2\"&B1"},
      {Change::RowDelete, 0, "=a1+b2+c$3", "=#REF!+B1+C$2"},
      {Change::RowDelete, 5, "=a1", "=a1"},
      {Change::RowDelete, 0, "=A0+LOG10(1)+1E5", "=A0+LOG10(1)+1E5"},
      {Change::RowDelete, 0, "A2", "A2"},
      {Change::RowInsert, 2, "=SUM(A1:A5)", "=SUM(A1:A6)"},
      {Change::RowInsert, 2, "=A2+A3+$A$4", "=A2+A4+$A$5"},
      {Change::RowInsert, 0, "=A4294967295", "=A4294967295"},
      {Change::RowInsert, 1048575, "=A1048576", "=A1048577"},
      {Change::ColumnDelete, 1, "=A1+B1+C1+$C$1", "=A1+#REF!+B1+$B$1"},
      {Change::ColumnDelete, 0, "=A1:C1", "=#REF!:B1"},
      {Change::ColumnInsert, 1, "=A1+B1+$C$1", "=A1+C1+$D$1"},
      {Change::ColumnInsert, 0, "=SUM(B2:C3)", "=SUM(C2:D3)"},
      {Change::ColumnInsert, 0, "=MWLQKWU1", "=MWLQKWV1"},
      {Change::ColumnInsert, 0, "=ZZZZZZZZ1", "=ZZZZZZZZ1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewrite(c.change, c.input, c.index), c.expected)
        << c.input << " at " << c.index << " (" << static_cast<int>(c.change) << ")";
  }
}

// The token adjusters answer nullopt for a token that is not a reference (SUM, A1B2). The
// coordinate adjusters take zero-based {col,row} and answer nullopt for the deleted line, one less
// past it, and unchanged before it.
TEST(RewriteReferences, AdjustersAnswerPerToken) {
  EXPECT_EQ(adjust_reference_for_row_delete("$B$3", 1), "$B$2");
  EXPECT_EQ(adjust_reference_for_row_delete("B2", 1), "#REF!");
  EXPECT_EQ(adjust_reference_for_row_delete("SUM", 1), std::nullopt);
  EXPECT_EQ(adjust_reference_for_row_delete("A1B2", 1), std::nullopt);
  EXPECT_EQ(adjust_reference_for_row_insert("A1", 0), "A2");
  EXPECT_EQ(adjust_reference_for_column_delete("b1", 1), "#REF!");
  EXPECT_EQ(adjust_reference_for_column_insert("$B1", 1), "$C1");
  EXPECT_EQ(row_delete_adjust(1, CellCoord{3, 1}), std::nullopt);
  EXPECT_EQ(row_delete_adjust(1, CellCoord{3, 5}), (CellCoord{3, 4}));
  EXPECT_EQ(row_delete_adjust(1, CellCoord{3, 0}), (CellCoord{3, 0}));
  EXPECT_EQ(column_delete_adjust(0, CellCoord{0, 7}), std::nullopt);
  EXPECT_EQ(column_delete_adjust(0, CellCoord{4, 7}), (CellCoord{3, 7}));
}

}  // namespace
}  // namespace quillo
