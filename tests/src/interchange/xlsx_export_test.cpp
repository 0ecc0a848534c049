/*
 * Tests XLSX export in two layers. The pure helpers for sheet names, number format text and the
 * retyping of cached formula results are checked directly. Whole exports are written into a
 * temporary directory and read back by an independent Python reader script. That script's JSON
 * dump gives each cell's value, type, format and cached result, and these tests are skipped when
 * the interpreter is missing.
 */
#include "interchange/xlsx/xlsx_export.h"

#include <gtest/gtest.h>

#include <vector>

#include "interchange/xlsx/xlsx_cached_results.h"
#include "oracle.h"

namespace quillo {
namespace {

using nlohmann::json;

// A value cell with no formula. kind and parameter choose the number format as in the
// XlsxNumberFormat table below.
GridCell cell(std::string text, std::uint8_t kind = 0, std::uint8_t parameter = 0) {
  return GridCell{std::move(text), std::nullopt, kind, parameter};
}

GridCell formula(std::string f, std::string text, std::uint8_t kind = 0) {
  return GridCell{std::move(text), std::move(f), kind, 0};
}

// Wraps each name in a 1 by 1 snapshot, because unique_xlsx_sheet_names works on snapshots rather
// than on bare names.
std::vector<std::string> names_of(std::vector<std::string> names) {
  std::vector<ExportSnapshot> snapshots;
  for (auto& n : names) snapshots.emplace_back(std::move(n), 1, 1);
  return unique_xlsx_sheet_names(snapshots);
}

TEST(XlsxSheetNames, SanitisedTruncatedAndUniqueIgnoringCase) {
  // Forty characters are cut to 31. Duplicates are first cut to 27 so that the name plus " (2)" or
  // " (3)" still fits in 31.
  const std::string forty(40, 'n');
  const std::string thirty_one(31, 'n');
  const struct {
    std::vector<std::string> in;
    std::vector<std::string> out;
  } cases[] = {
      {{"Data", "data"}, {"Data", "data (2)"}},
      {{"Q1/Q2", "/", ""}, {"Q1_Q2", "_", "Sheet"}},
      {{"[a]:*?\\"}, {"_a_____"}},
      {{forty, forty, forty},
       {thirty_one, std::string(27, 'n') + " (2)", std::string(27, 'n') + " (3)"}},
      {{"ÄRGER", "ärger", "Ärger (2)"}, {"ÄRGER", "ärger (2)", "Ärger (2) (2)"}},
      {{"Sheet", ""}, {"Sheet", "Sheet (2)"}},
      {{"bad\xff"}, {"bad\uFFFD"}},
  };
  for (const auto& c : cases) EXPECT_EQ(names_of(c.in), c.out) << c.in.front();
}

TEST(XlsxNumberFormat, TextByKindAndCurrency) {
  const struct {
    std::uint8_t kind, parameter;
    const char* text;  // nullptr: no format
  } cases[] = {
      {0, 0, nullptr},
      {1, 0, "#,##0.00"},
      {2, 0, "$#,##0.00"},
      {2, 1, "#,##0.00 €"},
      {2, 2, "£#,##0.00"},
      {2, 3, "¥#,##0"},
      {2, 4, "#,##0.00 \"CHF\""},
      {2, 5, "$#,##0.00"},
      {2, 6, "$#,##0.00"},
      {2, 7, "¥#,##0.00"},
      {2, 8, "₹#,##0.00"},
      {3, 0, "0.00%"},
      {4, 2, "yyyy-mm-dd"},
      {5, 1, "hh:mm"},
      {6, 0, nullptr},
      {7, 0, nullptr},
  };
  // Kinds 0, 6 and 7 give no format text, so those cells stay General in the export test below.
  // Currency parameters 0, 5 and 6 all give the same dollar format.
  for (const auto& c : cases) {
    const auto text = xlsx_number_format(c.kind, c.parameter);
    if (c.text == nullptr) {
      EXPECT_FALSE(text.has_value()) << int(c.kind);
    } else {
      EXPECT_EQ(text.value_or("none"), c.text) << int(c.kind) << "/" << int(c.parameter);
    }
  }
}

// Only a cell whose r attribute exactly matches a listed address is changed, from t="str" to t="b"
// or t="e". TRUE and FALSE become 1 and 0, while error text is kept as it is.
TEST(XlsxCachedResults, RetypesOnlyTheListedStringCaches) {
  using enum CachedResultType;
  const struct {
    const char* xml;
    std::vector<CachedResult> cells;
    const char* out;
  } cases[] = {
      {R"(<c r="A1" t="str"><f>1=1</f><v>TRUE</v></c>)",
       {{"A1", Boolean}},
       R"(<c r="A1" t="b"><f>1=1</f><v>1</v></c>)"},
      {R"(<c r="A1" s="3" t="str"><f>A2&gt;1</f><v>FALSE</v></c>)",
       {{"A1", Boolean}},
       R"(<c r="A1" s="3" t="b"><f>A2&gt;1</f><v>0</v></c>)"},
      // A10 is not A1; the listed cell further on is still found.
      {R"(<c r="A10" t="str"><f>1/0</f><v>#DIV/0!</v></c><c r="A1" t="str"><f>1/0</f><v>#DIV/0!</v></c>)",
       {{"A1", Error}},
       R"(<c r="A10" t="str"><f>1/0</f><v>#DIV/0!</v></c><c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c>)"},
      // A numeric cache, or a cell that is missing, is left as it is.
      {R"(<c r="B2"><f>1+1</f><v>2</v></c>)",
       {{"B2", Boolean}, {"C3", Error}},
       R"(<c r="B2"><f>1+1</f><v>2</v></c>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(retype_cached_results(c.xml, c.cells), c.out) << c.xml;
}

class XlsxExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body. The empty-path check catches a failed mkdtemp
    // before anything is written.
    if (!testing::python_available()) GTEST_SKIP() << testing::kPython << " is missing";
    ASSERT_FALSE(dir_.path().empty());
  }

  // On any failure the test is marked failed but still gets an empty array, so the callers' size
  // assertions fail instead of throwing on a missing value.
  json export_and_read(const std::vector<ExportSnapshot>& snapshots) {
    const auto file = dir_.path() / "out.xlsx";
    const auto written = export_xlsx(file, snapshots);
    EXPECT_TRUE(written.has_value()) << written.error();
    auto dump = testing::run_reader("read_xlsx.py", file);
    EXPECT_TRUE(dump.has_value());
    return dump.value_or(json::array());
  }

  testing::TempDir dir_;
};

TEST_F(XlsxExport, IndependentReaderSeesValuesTypesFormatsAndFormulas) {
  ExportSnapshot kinds("Kinds", 9, 9);
  // The same "42" is a string under kind 7 (A1), a General number under kind 0 (B1) and a
  // formatted number under kind 1 (C1).
  kinds.place(0, 0, cell("42", 7));
  kinds.place(0, 1, cell("42", 0));
  kinds.place(0, 2, cell("42", 1));
  // Row 2 runs the nine currency parameters across columns A to I.
  for (std::uint8_t p = 0; p < 9; ++p) kinds.place(1, p, cell("1234.5", 2, p));
  kinds.place(2, 0, cell("0.125", 3));
  kinds.place(2, 1, cell("45000", 4, 2));
  kinds.place(2, 2, cell("0.5", 5, 1));
  kinds.place(3, 0, cell("TRUE", 6));
  // Under kind 6, "abc" is written as false and lowercase "true" as true, as B4 and C4 expect.
  kinds.place(3, 1, cell("abc", 6));
  kinds.place(3, 2, cell("true", 6));
  kinds.place(4, 0, formula("=SUM(B1:C1)", "84"));
  kinds.place(4, 1, formula("=A5*2", ""));
  kinds.place(4, 2, formula("=B1/400", "0.105", 3));
  kinds.place(4, 3, formula("=\"a\"&\"b\"", "ab"));
  kinds.place(4, 4, formula("=1=1", "TRUE"));
  kinds.place(4, 5, formula("=1/0", "#DIV/0!"));
  kinds.place(4, 6, formula("=A1>A1", "FALSE"));
  kinds.place(4, 7, formula("=1+A8", "#VALUE!"));
  // Non-finite spellings stay strings even under numeric kinds, since the file cannot hold them as
  // numbers.
  kinds.place(5, 0, cell("inf", 0));
  kinds.place(5, 1, cell("nan", 1));
  kinds.place(5, 2, cell("-Infinity", 2, 1));
  // A leading space keeps " 12" a string, while "1e3" is read as the number 1000.
  kinds.place(6, 0, cell(" 12", 0));
  kinds.place(6, 1, cell("1e3", 0));
  kinds.place(6, 2, cell("0.1", 0));
  kinds.place(6, 3, cell("-1234567.891", 0));
  // XML-special characters and both quote kinds must survive escaping unchanged.
  kinds.place(7, 0, cell("a & <b> \"c\" 'd'", 0));
  // Texts that look like numbers are strings, and so are such formula results; numbers keep
  // every bit, also where 16 digits would round them.
  kinds.place(7, 1, GridCell{"0123", std::nullopt, 0, 0, true});
  kinds.place(7, 2, GridCell{"00123", "=\"00123\"", 0, 0, true});
  kinds.place(7, 3, cell("0.30000000000000004", 0));
  kinds.place(7, 4, formula("=0.1+0.2", "0.30000000000000004"));
  kinds.place(7, 5, cell("1e-20", 0));

  const json sheets = export_and_read({kinds});
  ASSERT_EQ(sheets.size(), 1u);
  const json& cells = sheets[0]["cells"];

  const struct {
    const char* address;
    json value;
    const char* type;
    const char* format;
  } expected[] = {
      {"A1", "42", "s", "General"},          {"B1", 42, "n", "General"},
      {"C1", 42, "n", "#,##0.00"},           {"A2", 1234.5, "n", "$#,##0.00"},
      {"B2", 1234.5, "n", "#,##0.00 €"},     {"C2", 1234.5, "n", "£#,##0.00"},
      {"D2", 1234.5, "n", "¥#,##0"},         {"E2", 1234.5, "n", "#,##0.00 \"CHF\""},
      {"F2", 1234.5, "n", "$#,##0.00"},      {"G2", 1234.5, "n", "$#,##0.00"},
      {"H2", 1234.5, "n", "¥#,##0.00"},      {"I2", 1234.5, "n", "₹#,##0.00"},
      {"A3", 0.125, "n", "0.00%"},           {"B3", "2023-03-15 00:00:00", "d", "yyyy-mm-dd"},
      {"C3", "12:00:00", "d", "hh:mm"},      {"A4", true, "b", "General"},
      {"B4", false, "b", "General"},         {"C4", true, "b", "General"},
      {"A5", "=SUM(B1:C1)", "f", "General"}, {"B5", "=A5*2", "f", "General"},
      {"C5", "=B1/400", "f", "0.00%"},       {"D5", "=\"a\"&\"b\"", "f", "General"},
      {"E5", "=1=1", "f", "General"},        {"F5", "=1/0", "f", "General"},
      {"G5", "=A1>A1", "f", "General"},      {"H5", "=1+A8", "f", "General"},
      {"A6", "inf", "s", "General"},         {"B6", "nan", "s", "General"},
      {"C6", "-Infinity", "s", "General"},   {"A7", " 12", "s", "General"},
      {"B7", 1000, "n", "General"},          {"C7", 0.1, "n", "General"},
      {"D7", -1234567.891, "n", "General"},  {"A8", "a & <b> \"c\" 'd'", "s", "General"},
      {"B8", "0123", "s", "General"},        {"C8", "=\"00123\"", "f", "General"},
      {"D8", 0.1 + 0.2, "n", "General"},     {"E8", "=0.1+0.2", "f", "General"},
      {"F8", 1e-20, "n", "General"},
  };
  for (const auto& e : expected) {
    ASSERT_TRUE(cells.contains(e.address)) << e.address;
    const json& got = cells[e.address];
    EXPECT_EQ(got["value"], e.value) << e.address;
    EXPECT_EQ(got["type"], e.type) << e.address;
    EXPECT_EQ(got["format"], e.format) << e.address;
  }
  // There are 39 expected entries, one for each placed cell, so a matching size means no extra
  // cell was written.
  EXPECT_EQ(cells.size(), std::size(expected));
  // Cached results of formulas, for readers that do not recalculate, typed as they are: a
  // number, not the text "84"; the empty text with no value (openpyxl's "str"), not 0; truth values
  // and errors as such.
  const struct {
    const char* address;
    json cached;
    const char* type;
  } results[] = {
      {"A5", 84, "n"},        {"B5", nullptr, "str"}, {"D5", "ab", "s"},
      {"E5", true, "b"},      {"F5", "#DIV/0!", "e"}, {"G5", false, "b"},
      {"H5", "#VALUE!", "e"}, {"C8", "00123", "s"},   {"E8", 0.1 + 0.2, "n"},
  };
  for (const auto& r : results) {
    // A string result holds its text, while the empty text has no cached value and the reader type
    // "str".
    EXPECT_EQ(cells[r.address]["cached"], r.cached) << r.address;
    EXPECT_EQ(cells[r.address]["cached_type"], r.type) << r.address;
  }
}

TEST_F(XlsxExport, SheetNamesAndSparseFarCell) {
  // "Q1/Q2" becomes "Q1_Q2", so the second sheet "q1_q2" then clashes regardless of case. The 0 by
  // 0 sheet keeps its special characters, and the empty name becomes "Sheet".
  ExportSnapshot far("Q1/Q2", 1048576, 16384);
  far.place(0, 0, cell("first"));
  far.place(1048575, 16383, cell("last"));
  std::vector<ExportSnapshot> snapshots{far, ExportSnapshot("q1_q2", 1, 1),
                                        ExportSnapshot("A&B \"x\" <y>", 0, 0),
                                        ExportSnapshot("", 1, 1)};
  const json sheets = export_and_read(snapshots);
  ASSERT_EQ(sheets.size(), 4u);
  EXPECT_EQ(sheets[0]["name"], "Q1_Q2");
  EXPECT_EQ(sheets[1]["name"], "q1_q2 (2)");
  EXPECT_EQ(sheets[2]["name"], "A&B \"x\" <y>");
  EXPECT_EQ(sheets[3]["name"], "Sheet");
  EXPECT_EQ(sheets[0]["cells"]["A1"]["value"], "first");
  // XFD1048576 is the last column and last row, written as a single cell without filling the space
  // between.
  EXPECT_EQ(sheets[0]["cells"]["XFD1048576"]["value"], "last");
  EXPECT_EQ(sheets[0]["cells"].size(), 2u);
}

TEST_F(XlsxExport, ControlCharactersKeepTheFileReadable) {
  // Control characters in the sheet name, formula and cached result come back as U+FFFD, while B1
  // still reads as a string.
  ExportSnapshot s("tab\x01name", 1, 2);
  s.place(0, 0, formula("=\"\x01\"&\"y\"", "\x01y"));
  s.place(0, 1, cell("a\x02b"));  // shared strings carry controls in their own escaped form
  const json sheets = export_and_read({s});
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]["name"], "tab\uFFFDname");
  EXPECT_EQ(sheets[0]["cells"]["A1"]["value"], "=\"\uFFFD\"&\"y\"");
  EXPECT_EQ(sheets[0]["cells"]["A1"]["cached"], "\uFFFDy");
  EXPECT_EQ(sheets[0]["cells"]["B1"]["type"], "s");
}

TEST_F(XlsxExport, ReportsWriterFailures) {
  // Unwritable destination: the failure comes from closing the workbook.
  const auto missing_dir = export_xlsx(dir_.path() / "no" / "such" / "dir.xlsx",
                                       std::vector<ExportSnapshot>{ExportSnapshot("S", 1, 1)});
  ASSERT_FALSE(missing_dir.has_value());
  // The error must carry a message, not just signal failure.
  EXPECT_FALSE(missing_dir.error().empty());

  // A string longer than the format allows is refused by the writer.
  ExportSnapshot long_text("S", 1, 1);
  long_text.place(0, 0, cell(std::string(40'000, 'x')));
  const auto refused =
      export_xlsx(dir_.path() / "long.xlsx", std::vector<ExportSnapshot>{long_text});
  ASSERT_FALSE(refused.has_value());
  EXPECT_FALSE(refused.error().empty());
}

}  // namespace
}  // namespace quillo
