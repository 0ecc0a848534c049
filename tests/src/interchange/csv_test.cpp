#include "interchange/csv/csv.h"

#include "interchange/import/imported_sheets.h"
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillo {
namespace {

// U+FEFF, which leading a file is its byte-order mark.
const std::string kMark = "\xEF\xBB\xBF";

GridCell text_cell(std::string text) {
  return GridCell{std::move(text), std::nullopt, 0, 0};
}

TEST(CsvWriter, EscapesOnlyFieldsThatNeedIt) {
  const struct {
    std::string field;
    std::string escaped;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {" lead and trail ", " lead and trail "},
      {"a\"b", "\"a\"\"b\""},
      {"1,5", "\"1,5\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"\"", "\"\"\"\""},
      {"é,ü", "\"é,ü\""},
      // A leading U+FEFF would read as the file's byte-order mark; one further in would not.
      {kMark, "\"" + kMark + "\""},
      {kMark + "1", "\"" + kMark + "1\""},
      {"1" + kMark, "1" + kMark},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> row{c.field};
    EXPECT_EQ(csv_escape_fields(row), std::vector<std::string>{c.escaped}) << c.field;
  }
}

TEST(CsvWriter, EndsEveryLineWithLf) {
  const std::vector<CsvRow> rows{{"a", "", "c"}, {"", "", ""}, {"x,y", "z", ""}};
  EXPECT_EQ(write_csv(rows), "a,,c\n,,\n\"x,y\",z,\n");
  EXPECT_EQ(write_csv(std::vector<CsvRow>{}), "");
}

TEST(CsvWriter, SnapshotExportMatchesRowsAndFillsAbsentCells) {
  ExportSnapshot only_b2("S", 2, 2);
  only_b2.place(1, 1, text_cell("v"));
  EXPECT_EQ(*export_csv_text(only_b2), ",\n,v\n");

  ExportSnapshot mixed("S", 3, 3);
  mixed.place(0, 0, text_cell("a\"b"));
  mixed.place(0, 2, GridCell{"3", "=1+2", 0, 0});  // the result, never the formula
  mixed.place(2, 1, text_cell("line\nbreak"));
  const std::string direct = *export_csv_text(mixed);
  EXPECT_EQ(direct, "\"a\"\"b\",,3\n,,\n,\"line\nbreak\",\n");
  EXPECT_EQ(direct, write_csv(csv_rows_from_snapshot(mixed)));

  EXPECT_EQ(*export_csv_text(ExportSnapshot("S", 1, 1)), "\n");
}

// Every value a cell can hold is written so that importing the file gives the same double: a
// date or time as it shows where typing that text gives the same serial, else as its number;
// every other number with all its digits; a text as it is.
TEST(CsvWriter, EveryNumberReadsBackAsTheSameDouble) {
  const struct {
    GridCell cell;
    const char* field;
    std::optional<std::string> fmt;  // what importing the field stores as the format
  } cases[] = {
      {{"46053", std::nullopt, 4, 0}, "2026-01-31", "date:ISO"},
      {{"46053", std::nullopt, 4, 3}, "2026-01-31", "date:ISO"},
      {{"46053", "=DATE(2026,1,31)", 4, 0}, "2026-01-31", "date:ISO"},
      {{"0.5729166666666666", std::nullopt, 5, 0}, "13:45", "time:H24"},
      {{"0.5729166666666666", std::nullopt, 5, 1}, "1:45 PM", "time:H24"},
      {{"0.5208333333333334", std::nullopt, 5, 0}, "12:30", "time:H24"},
      // A time with seconds, a date with its time of day, a duration, a negative date.
      {{"0.999988425925926", std::nullopt, 5, 0}, "0.999988425925926", std::nullopt},
      {{"40801.64027777778", std::nullopt, 4, 0}, "40801.64027777778", std::nullopt},
      {{"45292.25", "=DATE(2024,1,1)+0.25", 4, 0}, "45292.25", std::nullopt},
      {{"1.1458333333333333", "=A4*2", 5, 0}, "1.1458333333333333", std::nullopt},
      {{"-5", std::nullopt, 4, 0}, "-5", std::nullopt},
      {{"0.3333333333333333", "=1/3", 0, 0}, "0.3333333333333333", std::nullopt},
      {{"3.14159265358979", std::nullopt, 0, 0}, "3.14159265358979", std::nullopt},
      {{"0.30000000000000004", std::nullopt, 0, 0}, "0.30000000000000004", std::nullopt},
      {{"1e-20", std::nullopt, 0, 0}, "1e-20", std::nullopt},
      {{"0.000000000012", std::nullopt, 0, 0}, "0.000000000012", std::nullopt},
      {{"1e+300", std::nullopt, 0, 0}, "1e+300", std::nullopt},
      {{"-1234.5", std::nullopt, 2, 0}, "-1234.5", std::nullopt},
      {{"0.125", std::nullopt, 3, 0}, "0.125", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell.text);
    ExportSnapshot sheet("S", 1, 1);
    sheet.place(0, 0, c.cell);
    const auto written = export_csv_text(sheet);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, std::string(c.field) + "\n");
    const auto grid = import_csv_text(*written, "S");
    ASSERT_TRUE(grid.has_value());
    const auto plan = plan_import_sheets(std::vector{*grid}, Currency::USD);
    ASSERT_TRUE(plan.has_value()) << plan.error();
    const auto& cells = std::get<QuilloAction::ImportSheets>(plan->action.value).sheets[0].cells;
    ASSERT_EQ(cells.size(), 1u);
    const auto back = parse_decimal(cells[0].raw);
    ASSERT_TRUE(back.has_value()) << cells[0].raw;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back),
              std::bit_cast<std::uint64_t>(*parse_decimal(c.cell.text)))
        << c.field << " was imported as " << cells[0].raw;
    EXPECT_EQ(cells[0].fmt, c.fmt);
  }
}

TEST(CsvWriter, TextsStayAsTheyAre) {
  for (const char* text : {"0123", "1e5", "=1+1", "12:30"}) {
    ExportSnapshot sheet("S", 1, 1);
    sheet.place(0, 0, GridCell{text, std::nullopt, 7, 0, true});
    EXPECT_EQ(export_csv_text(sheet), std::string(text) + "\n");
  }
}

TEST(CsvWriter, RefusesHugeUsedAreaWithoutBuildingIt) {
  ExportSnapshot far("Far & wide", 1048576, 16384);
  far.place(1048575, 16383, text_cell("x"));
  const auto result = export_csv_text(far);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "sheet Far & wide is too large to export as CSV (17179869184 cells)");

  ExportSnapshot at_limit("S", 10'000, 1'000);  // exactly 10,000,000 slots is still written
  EXPECT_TRUE(export_csv_text(at_limit).has_value());
}

TEST(CsvWriter, ExportReportsUnwritableDestination) {
  ExportSnapshot s("S", 1, 1);
  const auto result = export_csv("/nonexistent-dir/out.csv", s);
  ASSERT_FALSE(result.has_value());
  EXPECT_FALSE(result.error().empty());
  if (std::filesystem::exists("/dev/full")) {
    const auto full = export_csv("/dev/full", s);  // every write fails with "no space"
    EXPECT_FALSE(full.has_value());
  }
}

std::vector<CsvField> fields_of(std::string_view text) {
  return parse_csv(text).fields;
}

TEST(CsvReader, ReadsQuotesLineEndsAndEmptyFields) {
  const struct {
    std::string text;
    std::vector<CsvField> fields;
  } cases[] = {
      {"x,\"1,5\",y", {{0, 0, "x"}, {1, 0, "1,5"}, {2, 0, "y"}}},
      {"\"\"\"hi\"\"\"", {{0, 0, "\"hi\""}}},
      {"ab\"c,d\"e", {{0, 0, "abc,de"}}},  // a quote opened mid-field
      {"\"q\"tail", {{0, 0, "qtail"}}},    // text after a closing quote stays in the field
      {"a,b\nc", {{0, 0, "a"}, {1, 0, "b"}, {0, 1, "c"}}},
      {"a,b\nc\n", {{0, 0, "a"}, {1, 0, "b"}, {0, 1, "c"}}},  // no extra row
      {"a,b\r\nc\r\n", {{0, 0, "a"}, {1, 0, "b"}, {0, 1, "c"}}},
      {"a\rb", {{0, 0, "ab"}}},  // a lone CR ends nothing
      {"\"a\r\nb\"", {{0, 0, "a\r\nb"}}},
      {",,\"\",x", {{3, 0, "x"}}},  // empty and quoted-empty fields are not stored
      {"a\n\n\nb", {{0, 0, "a"}, {0, 3, "b"}}},
      {" , ", {{0, 0, " "}, {1, 0, " "}}},
      {"\"open, never closed\nstill", {{0, 0, "open, never closed\nstill"}}},
      {"é,\"ü\"\n", {{0, 0, "é"}, {1, 0, "ü"}}},
      {"", {}},
      {kMark + "a,b", {{0, 0, "a"}, {1, 0, "b"}}},   // the byte-order mark is dropped
      {kMark + kMark + "a", {{0, 0, kMark + "a"}}},  // only the first one
      {"\"" + kMark + "\",x", {{0, 0, kMark}, {1, 0, "x"}}},
      {"a," + kMark + "b", {{0, 0, "a"}, {1, 0, kMark + "b"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fields_of(c.text), c.fields) << c.text;
  }
}

TEST(CsvReader, StopsStoringPastTheLimit) {
  const auto parsed = parse_csv("a,b,c,d,e", 2);
  EXPECT_TRUE(parsed.truncated);
  EXPECT_EQ(parsed.fields.size(), 3u);
  EXPECT_FALSE(parse_csv("a,b", 2).truncated);
}

std::string fields_at(std::initializer_list<std::pair<int, int>> cells) {
  // Builds CSV text with "x" at each (column, row), the cells given in row-major order.
  std::string text;
  int row = 0, column = 0;
  for (auto [c, r] : cells) {
    while (row < r) text += '\n', ++row, column = 0;
    while (column < c) text += ',', ++column;
    text += 'x';
  }
  return text;
}

TEST(CsvImport, AppliesLimitsInOrder) {
  std::string many;
  for (int i = 0; i < 65'537; ++i) many += "x\n";
  std::string at_limit;  // 256 rows of 256 fields: exactly 65,536 cells
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 256; ++c) at_limit += c == 0 ? "x" : ",x";
    at_limit += '\n';
  }

  const struct {
    std::string text;
    std::string error;  // empty: accepted
  } cases[] = {
      {fields_at({{0, 0}, {999, 999}}), ""},
      {fields_at({{0, 0}, {999, 1000}}),
       "sheet S, cell ALL1001: CSV dimensions require 1001000 cells, above the 1000000 import "
       "limit"},
      {fields_at({{16'384, 0}}),
       "sheet S, cell XFE1: a cell is outside the supported workbook grid (16384 columns, "
       "1048576 rows)"},
      {fields_at({{0, 1'048'576}}),
       "sheet S, cell A1048577: a cell is outside the supported workbook grid (16384 columns, "
       "1048576 rows)"},
      {many, "sheet S, cell A65537: more than 65536 populated cells"},
      {at_limit, ""},
      {"a\xff", "the file is not valid UTF-8 text"},
  };
  for (const auto& c : cases) {
    const auto result = import_csv_text(c.text, "S");
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value()) << result.error();
    } else {
      ASSERT_FALSE(result.has_value()) << c.error;
      EXPECT_EQ(result.error(), c.error);
    }
  }
}

TEST(CsvImport, BuildsGridFromFields) {
  const auto s = import_csv_text("a,,b\n\n,\"c,d\"\n", "Data");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->name, "Data");
  EXPECT_EQ(s->row_count(), 3u);
  EXPECT_EQ(s->column_count(), 3u);
  ASSERT_EQ(s->cell_count(), 3u);
  EXPECT_EQ(*s->at(0, 0), text_cell("a"));
  EXPECT_EQ(*s->at(0, 2), text_cell("b"));
  EXPECT_EQ(*s->at(2, 1), text_cell("c,d"));

  const auto empty = import_csv_text("", "E");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->row_count(), 1u);
  EXPECT_EQ(empty->column_count(), 1u);
  EXPECT_EQ(empty->cell_count(), 0u);
}

// What a file imports as is what its export imports as again.
TEST(CsvImport, ExportedTextReadsBackTheSameCells) {
  const std::string texts[] = {
      "a,,b\n\n,\"c,d\"\n",          "\"\"\"q\"\"\",\"x\ny\"\r\n",
      "\"\"" + kMark + ",21\"\",en",  // A1 is U+FEFF alone
      kMark + kMark + "1,2",          // a mark, then a cell starting with U+FEFF
      "\"" + kMark + "\"\n" + kMark, "," + kMark + "x",
      // Numbers whose text is not the form they would be written in.
      ",52.\n,,\f,,\n,,,5", ".9,+5,02,1E3,-0,0.50",
  };
  for (const auto& text : texts) {
    const auto grid = import_csv_text(text, "S");
    ASSERT_TRUE(grid.has_value()) << text;
    const auto written = export_csv_text(ExportSnapshot(*grid));
    ASSERT_TRUE(written.has_value()) << text;
    const auto again = import_csv_text(*written, "S");
    ASSERT_TRUE(again.has_value()) << *written;
    EXPECT_EQ(std::vector<PlacedCell>(again->cells().begin(), again->cells().end()),
              std::vector<PlacedCell>(grid->cells().begin(), grid->cells().end()))
        << text << " was written as " << *written;
  }
}

TEST(CsvImport, SheetNameFromFileName) {
  EXPECT_EQ(csv_import_sheet_name("/tmp/sales 2024.csv"), "sales 2024");
  EXPECT_EQ(csv_import_sheet_name("/tmp/archive.tar.csv"), "archive.tar");
  EXPECT_EQ(csv_import_sheet_name("/tmp/"), "Imported");
  EXPECT_EQ(csv_import_sheet_name("/tmp/\xff\xfe.csv"), "Imported");
}

}  // namespace
}  // namespace quillo
