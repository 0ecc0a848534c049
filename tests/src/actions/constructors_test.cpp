/*
 * Tests the action constructors and the chart-spec parser. Constructors store each typed number
 * format as its text form and keep an absent format absent. Constructors that create a sheet,
 * comment, reply or chart give it a fresh version-4 UUID on each call. parse_chart_spec splits a
 * "title | kind | range" prompt, orders the range corners and returns nothing for any spec it
 * refuses.
 */
#include <gtest/gtest.h>

#include "actions/action_constructors.h"
#include "actions/identity.h"

namespace quillo {
namespace {

// Accepts only the lowercase 8-4-4-4-12 UUID text: 36 characters, hyphens at 8, 13, 18 and 23, and
// lowercase hex elsewhere, so uppercase output fails too; the version digit at 14 must be '4' and
// the variant digit at 19 one of 8, 9, a or b.
bool is_v4_identity(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return id[14] == '4' && std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

TEST(Constructors, FormatsBecomeStoredTextsAndAbsentStaysAbsent) {
  // A General format is stored as the text "general", not folded into absent, so the two otherwise
  // equal actions must compare unequal.
  const auto plain = new_set_cell_action(0, "S", 1, 2, "5", std::nullopt);
  const auto general =
      new_set_cell_action(0, "S", 1, 2, "5", NumberFormat::of(FormatKind::General));
  EXPECT_FALSE(plain.get_if<action::SetCell>()->fmt.has_value());
  EXPECT_EQ(general.get_if<action::SetCell>()->fmt, "general");
  EXPECT_NE(plain, general);

  // Each write keeps its own format: the first stays absent while the EUR currency becomes
  // "currency:EUR".
  const auto cells = new_set_cells_action(
      1, "S", {{0, 0, "a", std::nullopt}, {1, 0, "b", NumberFormat::of_currency(Currency::EUR)}});
  EXPECT_EQ(cells.get_if<action::SetCells>()->cells,
            (std::vector<CellWrite>{{0, 0, "a", std::nullopt}, {1, 0, "b", "currency:EUR"}}));
  // An empty list still yields a SetCells action, with no cells rather than a failure.
  EXPECT_TRUE(new_set_cells_action(1, "S", {}).get_if<action::SetCells>()->cells.empty());

  const auto formats =
      new_set_formats_action(0, "S", {{2, 3, NumberFormat::of_date(DateStyle::Long)}});
  EXPECT_EQ(formats.get_if<action::SetFormats>()->cells,
            (std::vector<FormatWrite>{{2, 3, "date:Long"}}));
}

TEST(Constructors, FreshIdentitiesAreNewVersion4UuidsEachCall) {
  const auto a = new_put_comment_action(0, "S", 1, 1, 2, 2, "You", "hi");
  const auto b = new_put_comment_action(0, "S", 1, 1, 2, 2, "You", "hi");
  const std::string& id_a = a.get_if<action::PutComment>()->comment_id;
  const std::string& id_b = b.get_if<action::PutComment>()->comment_id;
  EXPECT_TRUE(is_v4_identity(id_a)) << id_a;
  EXPECT_TRUE(is_v4_identity(id_b)) << id_b;
  EXPECT_NE(id_a, id_b);
  EXPECT_TRUE(is_v4_identity(new_add_sheet_action("N").get_if<action::AddSheet>()->new_sheet_id));
  EXPECT_TRUE(is_v4_identity(
      new_duplicate_sheet_action(0, "S").get_if<action::DuplicateSheet>()->new_sheet_id));
  EXPECT_TRUE(is_v4_identity(
      new_reply_comment_action(0, "S", "M", "You", "x").get_if<action::ReplyComment>()->reply_id));

  // Positioning fields are copied as given: index 2, before "B", no after-sheet, and only the new
  // sheet id is minted.
  const auto inserted = new_insert_sheet_action(2, "B", std::nullopt, "New");
  const auto* insert = inserted.get_if<action::InsertSheet>();
  EXPECT_EQ(insert->at, 2u);
  EXPECT_EQ(insert->before_sheet_id, "B");
  EXPECT_FALSE(insert->after_sheet_id.has_value());
  EXPECT_TRUE(is_v4_identity(insert->new_sheet_id));

  // Chart corners stay as given here; only the prompt parser orders them.
  const auto chart = new_put_chart_action(0, "S", "T", ChartKind::Line, 5, 6, 1, 2);
  const auto* put = chart.get_if<action::PutChart>();
  EXPECT_EQ(put->kind, "line");
  // Comparing whole arrays checks all four corners in c0, r0, c1, r1 order in one assertion.
  EXPECT_EQ((std::array{put->c0, put->r0, put->c1, put->r1}), (std::array{5u, 6u, 1u, 2u}));
  EXPECT_TRUE(is_v4_identity(put->chart_id));
}

// Example for the first row: "C10:A1" gives columns 2 and 0 and rows 9 and 0; ordering yields
// c0=0, r0=0, c1=2, r1=9. The title is trimmed, including the no-break and ideographic spaces, and
// the kind is matched case-insensitively and lowercased. A single cell gives a one-cell range, and
// `$` markers and lowercase letters are accepted.
TEST(ParseChartSpec, ReadsTitleTypeAndOrderedRange) {
  struct Row {
    const char* text;
    std::optional<action::PutChart> expected;
  };
  const Row rows[] = {
      {"Sales | LINE | C10:A1", action::PutChart{0, "S", "K", "Sales", "line", 0, 0, 2, 9}},
      {"Sales|column|B2", action::PutChart{0, "S", "K", "Sales", "column", 1, 1, 1, 1}},
      {"  | Line | $a$1:b$2 ", action::PutChart{0, "S", "K", "", "line", 0, 0, 1, 1}},
      {"\u00a0T\u3000|Column|A1", action::PutChart{0, "S", "K", "T", "column", 0, 0, 0, 0}},
      {"Sales | line", std::nullopt},         // two pieces
      {"Sales | line | A1 |", std::nullopt},  // a fourth, empty piece
      {"Sales | line | A1 | x", std::nullopt},
      {"Sales | bar | A1", std::nullopt},
      {"Sales | Líne | A1", std::nullopt},
      {"Sales | line | A1 : B2", std::nullopt},  // blank beside the colon
      {"Sales | line | A1:", std::nullopt},
      {"Sales | line | A0", std::nullopt},
      {"Sales | line | A1:B2:C3", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto parsed = parse_chart_spec(0, "S", "K", row.text);
    if (!row.expected) {
      EXPECT_FALSE(parsed.has_value()) << row.text;
      continue;
    }
    // ASSERT rather than EXPECT, because dereferencing an empty parse on the next line would be
    // invalid.
    ASSERT_TRUE(parsed.has_value()) << row.text;
    EXPECT_EQ(*parsed, QuilloAction(*row.expected)) << row.text;
  }
}

}  // namespace
}  // namespace quillo
