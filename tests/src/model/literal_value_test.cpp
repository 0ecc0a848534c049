#include "model/literal_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace quillo {
namespace {

// What a raw input that is not a formula evaluates to, and the raw input that keeps a text that
// text.
TEST(LiteralValue, QuotedInputIsTheTextAfterTheApostrophe) {
  const struct {
    const char* raw;
    CellValue value;
  } cases[] = {
      {"0123", CellValue::number(123)},
      {" 1e-20 ", CellValue::number(1e-20)},
      {"12%", CellValue::number(0.12)},
      {"false", CellValue::boolean(false)},
      {"   ", CellValue()},
      {"abc", CellValue::text("abc")},
      {"'0123", CellValue::text("0123")},
      {"'12%", CellValue::text("12%")},
      {"'False", CellValue::text("False")},
      {"'=1+1", CellValue::text("=1+1")},
      {"''x", CellValue::text("'x")},
      {"' ", CellValue::text(" ")},
      {"'", CellValue::text("'")},
  };
  for (const auto& c : cases) EXPECT_EQ(literal_cell_value(c.raw), c.value) << c.raw;
}

// Texts that start with a letter are texts, but for the words that spell a number or a
// boolean, in any case, with spaces or a percent sign around them.
TEST(LiteralValue, WordsAreTextsButForNumbersAndBooleans) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* raw;
    CellValue value;
  } cases[] = {
      {"item 5", CellValue::text("item 5")},
      {"x", CellValue::text("x")},
      {"i", CellValue::text("i")},
      {"nab", CellValue::text("nab")},
      {"tr", CellValue::text("tr")},
      {"fa", CellValue::text("fa")},
      {"t ", CellValue::text("t ")},
      {"Ab1", CellValue::text("Ab1")},
      {"e5", CellValue::text("e5")},
      {"Inf", CellValue::number(inf)},
      {"INFINITY ", CellValue::number(inf)},
      {"inf %", CellValue::number(inf)},
      {"NaN", CellValue::number(std::numeric_limits<double>::quiet_NaN())},
      {"tRuE", CellValue::boolean(true)},
      {"true ", CellValue::boolean(true)},
      {"FALSE", CellValue::boolean(false)},
      {"fal\xc5\xbf" "e", CellValue::boolean(false)},  // long s upper-cases to S
  };
  for (const auto& c : cases) EXPECT_EQ(literal_cell_value(c.raw), c.value) << c.raw;
}

TEST(LiteralValue, TextInputKeepsEveryTextAText) {
  const struct {
    const char* text;
    const char* raw;
  } cases[] = {
      {"abc", "abc"},  {"a b ", "a b "},    {"'", "'"},        {"0123", "'0123"},
      {"12%", "'12%"}, {"False", "'False"}, {"=1+1", "'=1+1"}, {"'x", "''x"},
      {"  ", "'  "},   {" 7 ", "' 7 "},     {"1e5", "'1e5"},   {"TRUE", "'TRUE"},
  };
  for (const auto& c : cases) {
    const std::string raw = text_cell_input(c.text);
    EXPECT_EQ(raw, c.raw) << c.text;
    EXPECT_EQ(literal_cell_value(raw), CellValue::text(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace quillo
