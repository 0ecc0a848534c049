/*
 * Tests ODS export at several layers. These cover the text and attribute escapes, formula
 * translation to OpenFormula, and number text. They check content.xml cell by cell, plus its
 * styles and tables, the manifest, and the ZIP layout of the package. Error paths cover the size
 * limit and a failed write. A final fixture writes a workbook and reads it back through a Python
 * reader, and is skipped when Python is absent.
 */
#include "interchange/ods/ods_export.h"

#include "interchange/dialect/formula_dialect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "oracle.h"

namespace quillo {
namespace {

using nlohmann::json;

GridCell cell(std::string text, std::uint8_t kind = 0, std::uint8_t parameter = 0) {
  // Builds a cell with no formula; any later GridCell field keeps its default.
  return GridCell{std::move(text), std::nullopt, kind, parameter};
}

GridCell formula(std::string f, std::string text, std::uint8_t kind = 0) {
  return GridCell{std::move(text), std::move(f), kind, 0};
}

// The content of a one-cell sheet, between its row tags.
std::string cell_xml(const GridCell& c) {
  ExportSnapshot s("S", 1, 1);
  s.place(0, 0, c);
  // The 1×1 sheet named S holds only this cell. Slicing between the first row's open and close
  // tags therefore yields exactly that cell's markup.
  const std::string content = ods_content_xml(std::vector{s});
  const std::string open = "<table:table-row>";
  const auto start = content.find(open) + open.size();
  return content.substr(start, content.find("</table:table-row>") - start);
}

TEST(OdsEscape, EscapesMarkupAndReplacesControls) {
  // Text escaping leaves both quote kinds alone, while attribute escaping turns `"` into &quot;
  // but keeps the apostrophe.
  EXPECT_EQ(ods_escape_text("a&b<c>\"d'"), "a&amp;b&lt;c&gt;\"d'");
  EXPECT_EQ(ods_escape_attribute("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d'");
  // Existing entities are escaped again, so "&amp;" becomes "&amp;amp;".
  EXPECT_EQ(ods_escape_text("&amp;"), "&amp;amp;");
  // Control characters, NUL included, become U+FFFD, while tab passes through.
  EXPECT_EQ(ods_escape_text("x\x01y\x1f\tz"), "x\uFFFDy\uFFFD\tz");
  EXPECT_EQ(ods_escape_attribute(std::string("n\0", 2)), "n\uFFFD");
}

TEST(OdsFormula, WritesOpenFormulaOrNothingForWhatDoesNotParse) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"=SUM(A1:B2)+C3", "of:=SUM([.A1:.B2])+[.C3]"},
      {"=$A$1+B$7", "of:=[.$A$1]+[.B$7]"},
      {"=1+2", "of:=1+2"},
      {"=B2 : a1", "of:=[.B2:.A1]"},
      {"=\"A1,2\"&b1", "of:=\"A1,2\"&[.B1]"},
      {"=LOG10 (A1)", "of:=LOG10 ([.A1])"},
      {"=IF(A1>0,\"yes\",B$7)", "of:=IF([.A1]>0;\"yes\";[.B$7])"},
      {"=true", "of:=TRUE()"},
      {"=concat(A1,\"x\")", "of:=COM.MICROSOFT.CONCAT([.A1];\"x\")"},
      {"=TEXTJOIN(\",\",TRUE,A1:A3)", "of:=COM.MICROSOFT.TEXTJOIN(\",\";TRUE();[.A1:.A3])"},
      {"=IFNA(XOR(A1,B1),0)", "of:=IFNA(XOR([.A1];[.B1]);0)"},
      {"=1+", std::nullopt},
      {"=\"open", std::nullopt},
      {"=A1:", std::nullopt},
  };
  // The cases cover several changes. Argument commas become semicolons, references become [.A1]
  // and ranges [.A1:.A2], TRUE becomes TRUE(), and CONCAT and TEXTJOIN gain a COM.MICROSOFT.
  // prefix. Lowercase names are uppercased, while text inside string literals and a reversed range
  // stay as written. Incomplete formulas give nullopt.
  for (const auto& c : cases) EXPECT_EQ(openformula_from_formula(c.in), c.out) << c.in;
}

TEST(OdsPlainNumber, ShortestWithoutExponent) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {12.5, "12.5"},      {-3, "-3"},
      {0.1, "0.1"},        {1e20, "100000000000000000000"},
      {1e-7, "0.0000001"}, {1234567.891, "1234567.891"},
      {45000, "45000"},
  };
  // Even 1e20 and 1e-7 are written in full digits, never with an exponent.
  for (const auto& c : cases) EXPECT_EQ(ods_plain_number(c.x), c.text) << c.text;
}

TEST(OdsContent, CellsByKind) {
  const struct {
    GridCell cell;
    std::string xml;
  } cases[] = {
      {cell("12.5", 3),
       "<table:table-cell table:style-name=\"coPct\" office:value-type=\"percentage\" "
       "office:value=\"12.5\"><text:p>1250.00%</text:p></table:table-cell>"},
      {cell("1234.5", 2, 1),
       "<table:table-cell table:style-name=\"coEUR\" office:value-type=\"currency\" "
       "office:value=\"1234.5\"><text:p>1.234,50 €</text:p></table:table-cell>"},
      {cell("45000", 4, 1),
       "<table:table-cell table:style-name=\"coDate\" office:value-type=\"float\" "
       "office:value=\"45000\"><text:p>03/15/2023</text:p></table:table-cell>"},
      {cell("1e3", 1),
       "<table:table-cell table:style-name=\"coNum\" office:value-type=\"float\" "
       "office:value=\"1000\">"
       "<text:p>1,000.00</text:p></table:table-cell>"},
      {cell("42", 7),
       "<table:table-cell office:value-type=\"string\"><text:p>42</text:p></table:table-cell>"},
      {cell("abc", 6),
       "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\">"
       "<text:p>FALSE</text:p></table:table-cell>"},
      {cell("True", 6),
       "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\">"
       "<text:p>TRUE</text:p></table:table-cell>"},
      {cell("inf", 0),
       "<table:table-cell office:value-type=\"string\"><text:p>inf</text:p></table:table-cell>"},
      {cell("NaN", 3),
       "<table:table-cell office:value-type=\"string\"><text:p>NaN</text:p></table:table-cell>"},
      {cell("a<b>&\x01", 0),
       "<table:table-cell office:value-type=\"string\"><text:p>a&lt;b&gt;&amp;\uFFFD</text:p>"
       "</table:table-cell>"},
      {formula("=A1*2", "4", 2),
       "<table:table-cell table:style-name=\"coUSD\" table:formula=\"of:=[.A1]*2\" "
       "office:value-type=\"currency\" "
       "office:value=\"4\"><text:p>$4.00</text:p></table:table-cell>"},
      {GridCell{"0123", std::nullopt, 0, 0, true},
       "<table:table-cell office:value-type=\"string\"><text:p>0123</text:p></table:table-cell>"},
      {GridCell{"TRUE", "=\"TRUE\"", 6, 0, true},
       "<table:table-cell table:formula=\"of:=&quot;TRUE&quot;\" "
       "office:value-type=\"string\"><text:p>TRUE</text:p></table:table-cell>"},
      {GridCell{"00123", "=\"00123\"", 0, 0, true},
       "<table:table-cell table:formula=\"of:=&quot;00123&quot;\" "
       "office:value-type=\"string\"><text:p>00123</text:p></table:table-cell>"},
      {cell("0.30000000000000004", 0),
       "<table:table-cell office:value-type=\"float\" office:value=\"0.30000000000000004\">"
       "<text:p>0.3</text:p></table:table-cell>"},
      {formula("=\"x\"&\"y\"", "xy"),
       "<table:table-cell table:formula=\"of:=&quot;x&quot;&amp;&quot;y&quot;\" "
       "office:value-type=\"string\"><text:p>xy</text:p></table:table-cell>"},
  };
  // Several cases pin down edge behaviour. The percentage keeps its stored value of 12.5 while
  // showing 1250.00%. For boolean kind, "abc" gives false and "True" gives true. "inf" and "NaN"
  // stay strings, as do text-flagged cells that look numeric. 0.30000000000000004 keeps every
  // digit in office:value but shows 0.3. Formula attributes escape quotes and ampersands.
  for (const auto& c : cases) EXPECT_EQ(cell_xml(c.cell), c.xml) << c.cell.text;
}

TEST(OdsContent, TablesStylesAndEmptySheets) {
  std::vector<ExportSnapshot> sheets{ExportSnapshot("A&B \"q\"", 1, 1),
                                     ExportSnapshot("Imported", 0, 0)};
  const std::string content = ods_content_xml(sheets);
  // The two sheets cover an escaped name and a 0×0 sheet.
  EXPECT_TRUE(content.starts_with(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content xmlns:office="));
  // Equal first and last positions mean exactly one newline, after the XML declaration.
  EXPECT_EQ(content.find('\n'), content.rfind('\n'));  // one line end, after the declaration
  EXPECT_NE(content.find("<office:automatic-styles><number:currency-style style:name=\"ceUSD\">"
                         "<number:currency-symbol>$</number:currency-symbol><number:number "
                         "number:decimal-places=\"2\" number:min-integer-digits=\"1\" "
                         "number:grouping=\"true\"/></number:currency-style>"),
            std::string::npos);
  EXPECT_NE(content.find("<number:currency-style style:name=\"ceEUR\"><number:number "
                         "number:decimal-places=\"2\" number:min-integer-digits=\"1\" "
                         "number:grouping=\"true\"/><number:text> €</number:text>"
                         "</number:currency-style>"),
            std::string::npos);
  EXPECT_NE(content.find("style:name=\"ceJPY\"><number:currency-symbol>¥</number:currency-symbol>"
                         "<number:number number:decimal-places=\"0\""),
            std::string::npos);
  // Data styles, then cell styles, each in the fixed order.
  std::size_t at = 0;
  for (const char* name :
       {"ceUSD", "ceEUR",  "ceGBP",  "ceJPY", "ceCNY", "ceCHF",  "ceINR",  "ceCAD", "ceAUD",
        "cePct", "ceDate", "ceTime", "ceNum", "coUSD", "coEUR",  "coGBP",  "coJPY", "coCNY",
        "coCHF", "coINR",  "coCAD",  "coAUD", "coPct", "coDate", "coTime", "coNum"}) {
    // Each search starts at the previous hit, so a name found earlier in the text fails the
    // assertion; this enforces the listed order.
    const auto next = content.find(std::string("style:name=\"") + name + "\"", at);
    ASSERT_NE(next, std::string::npos) << name;
    at = next;
  }
  // coNum is the last cell style, closing the automatic styles.
  EXPECT_NE(content.find("<style:style style:name=\"coNum\" style:family=\"table-cell\" "
                         "style:data-style-name=\"ceNum\"/></office:automatic-styles>"),
            std::string::npos);
  // The 1×1 sheet writes one row holding one empty cell. The 0×0 sheet writes a column element but
  // no rows.
  EXPECT_TRUE(content.ends_with(
      "<office:body><office:spreadsheet>"
      "<table:table table:name=\"A&amp;B &quot;q&quot;\"><table:table-column "
      "table:number-columns-repeated=\"1\"/><table:table-row><table:table-cell/></table:table-row>"
      "</table:table>"
      "<table:table table:name=\"Imported\"><table:table-column "
      "table:number-columns-repeated=\"1\"/></table:table>"
      "</office:spreadsheet></office:body></office:document-content>"));
}

TEST(OdsManifest, FixedText) {
  const std::string manifest = ods_manifest_xml();
  // The manifest's exact byte length is pinned, so any change to its text shows up here.
  EXPECT_EQ(manifest.size(), 397u);
  EXPECT_FALSE(manifest.ends_with("\n"));
}

std::uint16_t u16(const std::string& b, std::size_t at) {
  // Reads a little-endian 16-bit value, as ZIP headers store them; u32 combines two of these, low
  // half first.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t u32(const std::string& b, std::size_t at) {
  return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

TEST(OdsPackage, EntryOrderCompressionTimesAndNoExtraFields) {
  ExportSnapshot s("S", 2, 2);
  s.place(1, 1, cell("1"));
  const auto package = ods_package(std::vector{s});
  ASSERT_TRUE(package.has_value()) << package.error();
  const std::string& b = *package;

  const struct {
    const char* name;
    std::uint16_t method;
  } expected[] = {{"mimetype", 0}, {"META-INF/manifest.xml", 8}, {"content.xml", 8}};
  // Local headers, one after another from the start of the file.
  std::size_t at = 0;
  for (const auto& e : expected) {
    ASSERT_LE(at + 30, b.size());
    // Each entry starts with the local-header signature, and entries must appear in the order of
    // `expected`.
    EXPECT_EQ(u32(b, at), 0x04034b50u) << e.name;
    // General-purpose flag bit 3 clear means the sizes sit in the local header, which the offset
    // arithmetic below relies on.
    EXPECT_EQ(u16(b, at + 6) & 0x0008, 0) << e.name << ": no data descriptor";
    EXPECT_EQ(u16(b, at + 8), e.method) << e.name;
    EXPECT_EQ(u16(b, at + 10), 0) << e.name << ": time 00:00:00";
    // In DOS date form, year offset 0, month 1 and day 1 give (0<<9)|(1<<5)|1 = 0x21.
    EXPECT_EQ(u16(b, at + 12), 0x21) << e.name << ": date 1980-01-01";
    const std::uint32_t compressed = u32(b, at + 18);
    const std::uint16_t name_length = u16(b, at + 26);
    EXPECT_EQ(u16(b, at + 28), 0) << e.name << ": extra field length";
    EXPECT_EQ(b.substr(at + 30, name_length), e.name);
    if (e.method == 0) {
      // Method 0 stores bytes as they are, so the mimetype's content can be compared directly.
      EXPECT_EQ(b.substr(at + 30 + name_length, compressed),
                "application/vnd.oasis.opendocument.spreadsheet");
    }
    // Extra field length was checked to be 0, so the next header follows the name and the
    // compressed data.
    at += 30 + name_length + compressed;
  }
  // Then the central directory, in the same order and without extra fields either.
  for (const auto& e : expected) {
    ASSERT_LE(at + 46, b.size());
    EXPECT_EQ(u32(b, at), 0x02014b50u) << e.name;
    EXPECT_EQ(u16(b, at + 10), e.method) << e.name;
    EXPECT_EQ(u16(b, at + 12), 0) << e.name;
    EXPECT_EQ(u16(b, at + 14), 0x21) << e.name;
    const std::uint16_t name_length = u16(b, at + 28);
    EXPECT_EQ(u16(b, at + 30), 0) << e.name << ": extra field length";
    EXPECT_EQ(b.substr(at + 46, name_length), e.name);
    // A central-directory header is 46 bytes, followed by the name, extra field and comment; their
    // lengths sit at offsets 28, 30 and 32.
    at += 46 + name_length + u16(b, at + 30) + u16(b, at + 32);
  }
  EXPECT_EQ(u32(b, at), 0x06054b50u);  // end of central directory
  // Offset 10 of the end record holds the total entry count.
  EXPECT_EQ(u16(b, at + 10), 3);       // three entries
}

TEST(OdsPackage, RefusesHugeSheetsAndReportsWriteFailures) {
  // 1048576 rows × 16384 columns = 17179869184 cells, the count the error must quote.
  ExportSnapshot far("Far", 1048576, 16384);
  far.place(1048575, 16383, cell("x"));
  // A small sheet placed ahead of the oversized one does not prevent the refusal, and the error
  // names the offending sheet.
  const auto refused = ods_package(std::vector{ExportSnapshot("Small", 1, 1), far});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "sheet Far is too large to export as ODS (17179869184 cells)");

  const auto unwritable =
      write_ods("/nonexistent-dir/out.ods", std::vector{ExportSnapshot("S", 1, 1)});
  EXPECT_FALSE(unwritable.has_value());
}

class OdsExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails when the reader script cannot run.
    if (!testing::python_available()) GTEST_SKIP() << testing::kPython << " is missing";
    ASSERT_FALSE(dir_.path().empty());
  }
  testing::TempDir dir_;
};

TEST_F(OdsExport, IndependentReaderSeesValuesTypesStylesAndFormulas) {
  // The sheet name mixes markup characters with a control character, which comes back as U+FFFD.
  ExportSnapshot kinds("Kinds & \"all\" <of> them\x01", 5, 9);
  // Parameters 0 to 8 of the currency kind fill row 0, one per column.
  for (std::uint8_t p = 0; p < 9; ++p) kinds.place(0, p, cell("1234.5", 2, p));
  kinds.place(1, 0, cell("42", 7));
  kinds.place(1, 1, cell("42", 0));
  kinds.place(1, 2, cell("42", 1));
  kinds.place(1, 3, cell("0.125", 3));
  kinds.place(1, 4, cell("45000", 4, 3));
  kinds.place(1, 5, cell("0.75", 5, 1));
  kinds.place(1, 6, cell("TRUE", 6));
  kinds.place(1, 7, cell("0", 6));
  kinds.place(2, 0, formula("=SUM(B2:C2)", "84"));
  kinds.place(2, 1, formula("=A3>1", "TRUE", 6));
  kinds.place(2, 2, formula("=\"a\"&B1", "a1234.5"));
  kinds.place(2, 3, formula("=1/0", "#DIV/0!"));
  kinds.place(3, 0, cell("-inf", 1));
  kinds.place(3, 1, cell("007x", 0));
  kinds.place(4, 8, cell("corner"));
  const std::vector<ExportSnapshot> sheets{kinds, ExportSnapshot("Empty", 1, 1)};

  const auto file = dir_.path() / "out.ods";
  const auto written = write_ods(file, sheets);
  ASSERT_TRUE(written.has_value()) << written.error();
  const auto dump = testing::run_reader("read_ods.py", file);
  ASSERT_TRUE(dump.has_value());

  EXPECT_EQ((*dump)["styles"], json({"ceAUD", "ceCAD", "ceCHF", "ceCNY", "ceDate", "ceEUR", "ceGBP",
                                     "ceINR", "ceJPY", "ceNum", "cePct", "ceTime", "ceUSD"}));
  const json& read = (*dump)["sheets"];
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]["name"], "Kinds & \"all\" <of> them\uFFFD");
  EXPECT_EQ(read[1]["name"], "Empty");
  // The empty 1×1 sheet reads as one row holding one null cell.
  EXPECT_EQ(read[1]["rows"], json::parse("[[null]]"));

  const json& rows = read[0]["rows"];
  ASSERT_EQ(rows.size(), 5u);
  // Every row spans all nine columns of the sheet, including cells never placed.
  for (const auto& row : rows) EXPECT_EQ(row.size(), 9u);

  const char* codes[] = {"USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "CNY", "INR"};
  const char* texts[] = {"$1,234.50", "1.234,50 €", "£1,234.50", "¥1,235",   "1,234.50 CHF",
                         "$1,234.50", "$1,234.50",  "¥1,234.50", "₹1,234.50"};
  for (int p = 0; p < 9; ++p) {
    const json& c = rows[0][p];
    EXPECT_EQ(c["type"], "currency") << codes[p];
    EXPECT_EQ(c["value"], "1234.5") << codes[p];
    EXPECT_EQ(c["style"], std::string("co") + codes[p]);
    // The value stays 1234.5 under each currency, while the shown text follows the symbol's style.
    // For example, the JPY text is rounded to ¥1,235.
    EXPECT_EQ(c["text"], texts[p]) << codes[p];
  }

  const struct {
    int row, column;
    const char* type;
    json value;  // office:value, or office:boolean-value for booleans
    const char* text;
    const char* formula;  // "" for none
    const char* style;    // "" for none
  } expected[] = {
      {1, 0, "string", nullptr, "42", "", ""},
      {1, 1, "float", "42", "42", "", ""},
      {1, 2, "float", "42", "42.00", "", "coNum"},
      {1, 3, "percentage", "0.125", "12.50%", "", "coPct"},
      {1, 4, "float", "45000", "15 Mar 2023", "", "coDate"},
      {1, 5, "float", "0.75", "6:00 PM", "", "coTime"},
      {1, 6, "boolean", "true", "TRUE", "", ""},
      {1, 7, "float", "0", "FALSE", "", ""},
      {2, 0, "float", "84", "84", "of:=SUM([.B2:.C2])", ""},
      {2, 1, "boolean", "true", "TRUE", "of:=[.A3]>1", ""},
      {2, 2, "string", nullptr, "a1234.5", "of:=\"a\"&[.B1]", ""},
      {2, 3, "string", nullptr, "#DIV/0!", "of:=1/0", ""},
      {3, 0, "string", nullptr, "-inf", "", ""},
      {3, 1, "string", nullptr, "007x", "", ""},
      {4, 8, "string", nullptr, "corner", "", ""},
  };
  for (const auto& e : expected) {
    const json& c = rows[e.row][e.column];
    const std::string where = std::to_string(e.row) + "," + std::to_string(e.column);
    ASSERT_TRUE(c.is_object()) << where;
    EXPECT_EQ(c["type"], e.type) << where;
    EXPECT_EQ(c["text"], e.text) << where;
    EXPECT_EQ(c["formula"].is_null() ? "" : c["formula"].get<std::string>(), e.formula) << where;
    EXPECT_EQ(c["style"].is_null() ? "" : c["style"].get<std::string>(), e.style) << where;
    if (std::string(e.type) == "boolean") {
      EXPECT_EQ(c["boolean"], e.value) << where;
    } else if (!e.value.is_null()) {
      EXPECT_EQ(c["value"], e.value) << where;
    }
  }
  // Unplaced cells read back as null, not as empty strings.
  EXPECT_TRUE(rows[3][2].is_null());
  EXPECT_TRUE(rows[4][0].is_null());
}

}  // namespace
}  // namespace quillo
