// Our XLSX and ODS files as the peer programs read them, and their files as we read them. One
// workbook holding every kind of cell is exported once; LibreOffice and Gnumeric each convert
// both files to both formats in one batch, and every file is compared cell by cell: the peer's
// reading (through openpyxl and odfpy) against what we wrote, and our import of the peer's file
// against the peer's reading and against the original inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../oracle.h"
#include "interchange/csv/csv.h"
#include "interchange/dialect/formula_dialect.h"
#include "interchange/export/sheet_snapshot.h"
#include "interchange/import/imported_sheets.h"
#include "interchange/ods/ods_export.h"
#include "interchange/ods/ods_import.h"
#include "interchange/records/export_format.h"
#include "interchange/xlsx/xlsx_export.h"
#include "interchange/xlsx/xlsx_import.h"
#include "model/cell_address.h"
#include "model/cell_input.h"
#include "model/number_text.h"
#include "recalculated_import.h"

namespace quillo {
namespace {

using nlohmann::json;
using testing::TempDir;

struct Typed {
  const char* sheet;
  const char* address;
  const char* input;                                  // as typed into the cell
  std::optional<NumberFormat> format = std::nullopt;  // set afterwards, as the toolbar does
};

// Every kind of value, every error, dates on both sides of 1900-03-01, each format kind, a
// formula of each function family, "$" marks, separators inside strings, a far cell and sheet
// names that the formats cannot hold as they are.
const Typed kWorkbook[] = {
    {"Mixed", "A1", "42"},
    {"Mixed", "A2", "-3.5"},
    {"Mixed", "A3", "1234567.891"},
    {"Mixed", "A4", "0.1"},
    {"Mixed", "B1", "hello"},
    {"Mixed", "B2", "ünïcödé"},
    {"Mixed", "B3", "a;b,c \"q\""},
    {"Mixed", "C1", "TRUE"},
    {"Mixed", "C2", "FALSE"},
    {"Mixed", "D1", "=1/0"},
    {"Mixed", "D2", "=VLOOKUP(99,A1:B4,2,FALSE)"},
    {"Mixed", "D3", "=NOSUCHFUNCTION(1)"},
    {"Mixed", "D4", "=SQRT(-1)"},
    {"Mixed", "D5", "=1+\"x\""},
    {"Mixed", "D6", "=INDEX(A1:A2,5)"},
    {"Mixed", "E1", "2024-02-29"},
    {"Mixed", "E2", "1900-01-15"},
    {"Mixed", "E3", "13:45"},
    {"Mixed", "E4", "12.5%"},
    {"Mixed", "E5", "$1,234.50"},
    {"Mixed", "E6", "3.2", NumberFormat::of_currency(Currency::EUR)},
    {"Mixed", "E7", "1234.5", NumberFormat::of(FormatKind::Number)},
    {"Mixed", "F1", "=SUM(A1:A4)"},
    {"Mixed", "F2", "=ROUND(A2*2,1)+ABS(-1)"},
    {"Mixed", "F3", "=IF(A1>10,\"big\",\"small\")"},
    {"Mixed", "F4", "=CONCAT(B1,\";\",B2)"},
    {"Mixed", "F5", "=TEXTJOIN(\"-\",TRUE,B1,B2)"},
    {"Mixed", "F6", "=IFS(A1>50,\"a\",TRUE,\"b\")"},
    {"Mixed", "F7", "=DATE(2024,1,31)"},
    {"Mixed", "F8", "=VLOOKUP(42,A1:B4,2,FALSE)"},
    {"Mixed", "F9", "=$A$1+A$2+$A3"},
    {"Mixed", "F10", "=A1>40"},
    {"Mixed", "F11", "=\"\""},
    {"Mixed", "F12", "=LEN(\"a;b\")"},
    {"Mixed", "F13", "=AND(TRUE,FALSE)"},
    {"Mixed", "F14", "=E1+1"},
    {"Mixed", "F15", "=E4*2"},
    {"Mixed", "F16", "=1+"},
    // Numbers past ten decimals keep every bit.
    {"Mixed", "G1", "=PI()"},
    {"Mixed", "G2", "=1/3"},
    {"Mixed", "G3", "=2^-70"},
    // Times with seconds, dates with a time of day and tiny numbers: a CSV file
    // holds them as the very numbers they are.
    {"Mixed", "G4", "23:59:59"},
    {"Mixed", "G7", "1e-20"},
    // A function the engine lacks: the peers compute it, and their files bring its value back.
    {"Mixed", "D7", "=SUMPRODUCT(A1:A2,A1:A2)"},
    // Texts that look like numbers, truth values or formulas stay texts, and so does a text
    // result that looks like a number.
    {"Mixed", "H1", "'0123"},
    {"Mixed", "H2", "'12%"},
    {"Mixed", "H3", "'False"},
    {"Mixed", "H4", "'=1+1"},
    {"Mixed", "H5", "=\"00123\""},
    // Numbers with exponents and decimals, texts that look like references, functions and
    // ranges: only the references are written as references.
    {"Exponents", "A1", "2"},
    {"Exponents", "A2", "3"},
    {"Exponents", "A3", "5"},
    {"Exponents", "B1", "=1E5"},
    {"Exponents", "B2", "=2e3+1"},
    {"Exponents", "B3", "=A1*1E2"},
    {"Exponents", "B4", "=SUM(1E2,A1)"},
    {"Exponents", "B5", "=1.25E+2/A3-.5e-1"},
    {"Exponents", "B6", "=0.5*A2-1.5+.25"},
    {"Exponents", "B7", "=\"A1\"&A2&\"E5:F6\""},
    {"Exponents", "B8", "=IF(A1>1E0,\"B2\",\"C3\")"},
    {"Exponents", "B9", "=SUM(A1:A3)*1E-1+ROUND(A3/3,2)"},
    {"Exponents", "B10", "=VLOOKUP(3E0,A1:A3,1,FALSE)*2E1"},
    {"Q1/Q2", "A1", "quarter"},
    {"data", "A1", "1"},
    {"Data", "A1", "2"},
    {"Far", "A1", "1"},
    {"Far", "Z100000", "far"},
};

std::vector<SheetContents> typed_workbook() {
  std::vector<SheetContents> sheets;
  for (const Typed& typed : kWorkbook) {
    if (sheets.empty() || sheets.back().name != typed.sheet) {
      sheets.push_back(SheetContents{typed.sheet, {}, {}});
    }
    const CellCoord at = parse_cell_reference(typed.address).value();
    CellInput input = parse_cell_input(typed.input, Currency::USD);
    sheets.back().raw_inputs.emplace(at, input.raw);
    const NumberFormat format = typed.format.value_or(input.format);
    if (format != NumberFormat{}) sheets.back().formats.emplace(at, format);
  }
  return sheets;
}

const std::set<std::string> kErrorTexts = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                           "#NAME?", "#NUM!",   "#N/A"};

// A cell's value as the oracle script types it. A formula that does not parse is written as
// its text.
json typed_value(const GridCell& cell) {
  if (cell.formula && !ooxml_from_formula(*cell.formula)) {
    return {{"type", "s"}, {"value", *cell.formula}};
  }
  if (cell.text_value) return {{"type", "s"}, {"value", cell.text}};
  if (cell.kind != 7) {
    if (const auto number = parse_decimal(cell.text); number && std::isfinite(*number)) {
      return {{"type", "n"}, {"value", *number}};
    }
  }
  if ((cell.formula || cell.kind == 6) && (cell.text == "TRUE" || cell.text == "FALSE")) {
    return {{"type", "b"}, {"value", cell.text == "TRUE"}};
  }
  if (cell.formula && kErrorTexts.contains(cell.text)) {
    return {{"type", "e"}, {"value", cell.text}};
  }
  return {{"type", "s"}, {"value", cell.text}};
}

// The oracle's format of a cell of ours. Truth values and texts carry no format in the files:
// their value type says what they are.
std::string format_category(std::uint8_t kind) {
  static const char* const kNames[] = {"general", "number", "currency", "percent",
                                       "date",    "time",   "general",  "general"};
  return kind < 8 ? kNames[kind] : "general";
}

// Cells whose numbers must come through to the last bit.
const std::set<std::string> kExactCells = {"G1", "G2", "G3"};

bool same_value(const json& a, const json& b, bool exact = false) {
  if (a["type"] != b["type"]) return false;
  if (exact) return a["value"] == b["value"];
  if (a["type"] == "n") {
    const double x = a["value"].get<double>();
    const double y = b["value"].get<double>();
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
  }
  return a["value"] == b["value"];
}

// What one file of the batch is, and where a peer itself changes a cell of it.
struct PeerFile {
  std::string peer;    // "libreoffice", "gnumeric"
  std::string source;  // our file it was made from
  std::string path;    // relative to the batch folder
};

// A cell that a peer reads or writes differently from us on its own account. `files` is a part
// of the converted file's path ("lo_" for every LibreOffice file, "gn_ods/" for Gnumeric's ODS);
// `field` is what differs: "value" or "format" in the peer's reading and our import of its
// file, "roundtrip" for our import of its file against the original. The address "*" is every
// cell of the sheet.
struct PeerChange {
  const char* files;
  const char* sheet;
  const char* address;
  const char* field;
  const char* why;
};

const PeerChange kPeerChanges[] = {
    // Ours: the text of a formula that does not parse comes back as that input, a formula again,
    // with the Text format that every imported text has.
    {"ours_", "Mixed", "F16", "roundtrip", "an unparseable formula returns with the Text format"},
    {"ours_o", "Exponents", "B5", "roundtrip", "ODS has the number .5e-1 as 0.5e-1"},
    {"ours_o", "Exponents", "B6", "roundtrip", "ODS has the number .25 as 0.25"},
    // Both peers write the numbers of a formula in their own form (1E5 as 100000): the same
    // values, other inputs.
    {"lo_", "Exponents", "*", "roundtrip", "numbers in LibreOffice's form"},
    {"gn_", "Exponents", "*", "roundtrip", "numbers in Gnumeric's form"},
    // LibreOffice evaluates on load and has its own results for some errors.
    {"lo_", "Mixed", "D4", "value", "SQRT(-1) is Err:502 (#VALUE! in XLSX), not #NUM!"},
    {"lo_", "Mixed", "D6", "value", "INDEX past the range is Err:502 (#VALUE!), not #REF!"},
    // LibreOffice holds truth values as numbers with a Boolean format.
    {"lo_ods/ours_x", "Mixed", "C1", "value", "a TRUE cell becomes the formula =TRUE() = 1"},
    {"lo_ods/ours_x", "Mixed", "C2", "value", "a FALSE cell becomes the formula =FALSE() = 0"},
    {"lo_", "Mixed", "C1", "formula", "a TRUE cell read from XLSX becomes =TRUE()"},
    {"lo_", "Mixed", "C2", "formula", "a FALSE cell read from XLSX becomes =FALSE()"},
    {"lo_ods/ours_x", "Mixed", "C1", "roundtrip", "=TRUE() is now the cell's input"},
    {"lo_ods/ours_x", "Mixed", "C2", "roundtrip", "=FALSE() is now the cell's input"},
    {"lo_xlsx/ours_x", "Mixed", "C1", "roundtrip", "=TRUE() is now the cell's input"},
    {"lo_xlsx/ours_x", "Mixed", "C2", "roundtrip", "=FALSE() is now the cell's input"},
    {"lo_ods/ours_x", "Mixed", "F10", "value", "a truth result is written as the number 1"},
    {"lo_ods/ours_x", "Mixed", "F13", "value", "a truth result is written as the number 0"},
    {"lo_xlsx/ours_o", "Mixed", "F10", "value", "a truth result is written as the number 1"},
    // LibreOffice writes formula results with 15 significant digits.
    {"lo_", "Mixed", "G1", "value", "PI() cached as 3.14159265358979"},
    {"lo_", "Mixed", "G2", "value", "1/3 cached as 0.333333333333333"},
    {"lo_", "Mixed", "G3", "value", "2^-70 cached as 8.470329472543e-22"},
    // SUMPRODUCT is no function of ours: our file caches #NAME?, each peer computes 1776.25,
    // and its file brings that value back as the cell's constant.
    {"lo_", "Mixed", "D7", "value", "the peer computes SUMPRODUCT"},
    {"gn_", "Mixed", "D7", "value", "the peer computes SUMPRODUCT"},
    {"lo_", "Mixed", "D7", "roundtrip", "the peer's value 1776.25, kept as a constant"},
    {"gn_", "Mixed", "D7", "roundtrip", "the peer's value 1776.25, kept as a constant"},
    // LibreOffice writes numbers with 15 significant digits: a typed 13:45 comes back to 15.
    {"lo_xlsx/", "Mixed", "E3", "roundtrip", "13:45 written as 0.572916666666667"},
    // LibreOffice writes an unknown function's cell without a result to ODS, so the formula,
    // which the engine cannot hold, comes in as its text.
    {"lo_ods/", "Mixed", "D3", "value", "no cached result: the formula's text"},
    // LibreOffice lower-cases a function it does not know.
    {"lo_", "Mixed", "D3", "roundtrip", "=NOSUCHFUNCTION(1) becomes =nosuchfunction(1)"},
    // Gnumeric prefixes a function it does not know.
    {"gn_ods/", "Mixed", "D3", "roundtrip", "becomes =ORG.GNUMERIC.NOSUCHFUNCTION(1)"},
    // Gnumeric writes formula errors into ODS as strings.
    {"gn_ods/", "Mixed", "D1", "value", "#DIV/0! as a string"},
    {"gn_ods/", "Mixed", "D2", "value", "#N/A as a string"},
    {"gn_ods/", "Mixed", "D3", "value", "#NAME? as a string"},
    {"gn_ods/", "Mixed", "D4", "value", "#NUM! as a string"},
    {"gn_ods/", "Mixed", "D5", "value", "#VALUE! as a string"},
    {"gn_ods/", "Mixed", "D6", "value", "#REF! as a string"},
    // Neither peer counts the 1900 system's false 29 February 1900: 1900-01-15 (our 16, the
    // XLSX serial 15) is read from XLSX as 1900-01-14 and written to XLSX as serial 16.
    {"lo_ods/ours_x", "Mixed", "E2", "value", "1900-01-14"},
    {"lo_ods/ours_x", "Mixed", "E2", "roundtrip", "1900-01-14"},
    {"lo_xlsx/ours_o", "Mixed", "E2", "value", "written as serial 16, 1900-01-16"},
    {"lo_xlsx/ours_o", "Mixed", "E2", "roundtrip", "written as serial 16, 1900-01-16"},
    {"gn_xlsx/ours_o", "Mixed", "E2", "value", "written as serial 16, 1900-01-16"},
    {"gn_xlsx/ours_o", "Mixed", "E2", "roundtrip", "written as serial 16, 1900-01-16"},
    {"gn_ods/ours_o", "Mixed", "E2", "value", "1900-01-16"},
    {"gn_ods/ours_o", "Mixed", "E2", "roundtrip", "1900-01-16"},
    // "#,##0.00 €" is a number with a text after it to both peers; it shows the same.
    {"lo_ods/", "Mixed", "E6", "format", "a number format with the text \" €\""},
    {"gn_ods/", "Mixed", "E6", "format", "a number format with the text \" €\""},
};

bool peer_changes(const PeerFile& file, const std::string& sheet, const std::string& address,
                  const std::string& field) {
  for (const PeerChange& change : kPeerChanges) {
    if (file.path.find(change.files) != std::string::npos && sheet == change.sheet &&
        (address == change.address || std::string_view(change.address) == "*") &&
        field == change.field) {
      return true;
    }
  }
  return false;
}

class Interop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir();
    snapshots_ = new std::vector<ExportSnapshot>(recalculate_each_sheet(typed_workbook()));
    const auto& dir = folder_->path();
    ASSERT_TRUE(export_xlsx(dir / "ours_x.xlsx", *snapshots_).has_value());
    ASSERT_TRUE(write_ods(dir / "ours_o.ods", *snapshots_).has_value());
    ASSERT_TRUE(export_csv(dir / "ours_c.csv", snapshots_->front()).has_value());
    // One start of each peer per target format: they start slowly. The profile is temporary so
    // that no user setting changes how the files are read.
    const std::string command = fmt::format(
        "cd '{0}' && for f in ods xlsx; do timeout 300 soffice "
        "-env:UserInstallation=file://{0}/profile "
        "--headless --convert-to $f --outdir lo_$f ours_x.xlsx ours_o.ods ours_c.csv "
        ">/dev/null 2>&1 || exit 1; done && mkdir gn_ods gn_xlsx && "
        "ssconvert -T Gnumeric_Excel:xlsx2 ours_c.csv gn_xlsx/ours_c.xlsx >/dev/null 2>&1 && "
        "for s in ours_x.xlsx ours_o.ods; do "
        "ssconvert -T Gnumeric_OpenCalc:odf $s gn_ods/${{s%.*}}.ods >/dev/null 2>&1 && "
        "ssconvert -T Gnumeric_Excel:xlsx2 $s gn_xlsx/${{s%.*}}.xlsx >/dev/null 2>&1 || exit 1; "
        "done",
        dir.string());
    converted_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete snapshots_;
    // QUILLO_KEEP_INTEROP_FILES keeps the files for a look at what a peer made of them.
    if (std::getenv("QUILLO_KEEP_INTEROP_FILES") != nullptr) {
      std::error_code ignored;
      std::filesystem::copy(folder_->path(), std::getenv("QUILLO_KEEP_INTEROP_FILES"),
                            std::filesystem::copy_options::recursive, ignored);
    }
    delete folder_;
  }

  static std::vector<PeerFile> peer_files() {
    std::vector<PeerFile> files;
    for (const char* peer : {"libreoffice", "gnumeric"}) {
      const std::string prefix = std::string(peer) == "libreoffice" ? "lo_" : "gn_";
      for (const char* source : {"ours_x", "ours_o"}) {
        for (const char* format : {"ods", "xlsx"}) {
          files.push_back(
              {peer, source, fmt::format("{}{}/{}.{}", prefix, format, source, format)});
        }
      }
    }
    return files;
  }

  // Our import of a file, taken in as the workbook would take it and recalculated.
  static std::expected<std::vector<ExportSnapshot>, std::string> reimported(
      const std::filesystem::path& path) {
    return testing::recalculated_import(path.extension() == ".ods" ? import_ods(path)
                                                                   : import_xlsx(path));
  }

  static TempDir* folder_;
  static std::vector<ExportSnapshot>* snapshots_;
  static bool converted_;
};

TempDir* Interop::folder_ = nullptr;
std::vector<ExportSnapshot>* Interop::snapshots_ = nullptr;
bool Interop::converted_ = false;

// "input|value|kind/parameter" of every cell, by sheet index and address ("0!A1").
std::map<std::string, std::string> cell_lines(const std::vector<ExportSnapshot>& sheets) {
  std::map<std::string, std::string> lines;
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    for (const auto& placed : sheets[s].cells()) {
      const std::string where =
          fmt::format("{}!{}", s, format_cell_address(placed.column, placed.row));
      const std::string input = placed.cell.formula.value_or(placed.cell.text);
      lines[where] = fmt::format("{}|{}|{}/{}", input, placed.cell.text, placed.cell.kind,
                                 placed.cell.parameter);
    }
  }
  return lines;
}

// Every original cell back with its input, value and format, and no other cell.
void expect_round_trip(const PeerFile& file, std::map<std::string, std::string> lines,
                       const std::map<std::string, std::string>& expected) {
  const std::vector<SheetContents> inputs = typed_workbook();
  for (const auto& [where, line] : expected) {
    const auto bang = where.find('!');
    const std::string& sheet = inputs[std::stoul(where.substr(0, bang))].name;
    const std::string address = where.substr(bang + 1);
    if (!peer_changes(file, sheet, address, "roundtrip")) {
      EXPECT_EQ(lines[where], line) << file.path << " " << sheet << "!" << address;
    }
    lines.erase(where);
  }
  EXPECT_TRUE(lines.empty()) << file.path << ": " << lines.size() << " cells more, the first "
                             << (lines.empty() ? "" : lines.begin()->first);
}

TEST_F(Interop, OurOwnImportKeepsInputValueAndFormat) {
  const auto expected = cell_lines(*snapshots_);
  for (const char* path : {"ours_x.xlsx", "ours_o.ods"}) {
    const PeerFile file{"ours", path, path};
    const auto back = reimported(folder_->path() / path);
    ASSERT_TRUE(back.has_value()) << path << ": " << back.error();
    expect_round_trip(file, cell_lines(*back), expected);
  }
}

// Our own files as openpyxl and odfpy read them (typed cached results included), then what each
// peer saved after reading them.
TEST_F(Interop, PeersReadOurFilesAsWritten) {
  ASSERT_TRUE(converted_) << "a peer failed to convert the files";
  std::vector<PeerFile> files = {{"ours", "ours_x", "ours_x.xlsx"},
                                 {"ours", "ours_o", "ours_o.ods"}};
  std::ranges::copy(peer_files(), std::back_inserter(files));
  for (const PeerFile& file : files) {
    const auto read = testing::run_reader("read_cells.py", folder_->path() / file.path);
    ASSERT_TRUE(read.has_value()) << file.path;
    ASSERT_EQ(read->size(), snapshots_->size()) << file.path;
    for (std::size_t s = 0; s < snapshots_->size(); ++s) {
      const ExportSnapshot& ours = (*snapshots_)[s];
      const json& theirs = (*read)[s]["cells"];
      EXPECT_EQ(theirs.size(), ours.cell_count()) << file.path << " sheet " << s;
      for (const auto& placed : ours.cells()) {
        const std::string address = format_cell_address(placed.column, placed.row);
        const std::string where = fmt::format("{} {}!{}", file.path, ours.name, address);
        if (!theirs.contains(address)) {
          ADD_FAILURE() << where << ": missing";
          continue;
        }
        const json& cell = theirs[address];
        if (!peer_changes(file, ours.name, address, "value")) {
          EXPECT_TRUE(same_value(cell, typed_value(placed.cell), kExactCells.contains(address)))
              << where << ": " << cell.dump() << " for " << typed_value(placed.cell).dump();
        }
        if (!peer_changes(file, ours.name, address, "format")) {
          EXPECT_EQ(cell["format"], format_category(placed.cell.kind)) << where;
        }
        if (!peer_changes(file, ours.name, address, "formula")) {
          const bool written_as_formula =
              placed.cell.formula && ooxml_from_formula(*placed.cell.formula);
          EXPECT_EQ(cell["formula"].is_string(), written_as_formula) << where;
        }
      }
    }
  }
}

// Our import of each peer's file, evaluated as the workbook would evaluate it, against the
// peer's own reading of that file.
TEST_F(Interop, PeerFilesImportAsThePeerReadsThem) {
  ASSERT_TRUE(converted_) << "a peer failed to convert the files";
  for (const PeerFile& file : peer_files()) {
    const auto path = folder_->path() / file.path;
    const auto read = testing::run_reader("read_cells.py", path);
    ASSERT_TRUE(read.has_value()) << file.path;
    const auto sheets = reimported(path);
    ASSERT_TRUE(sheets.has_value()) << file.path << ": " << sheets.error();
    ASSERT_EQ(sheets->size(), read->size()) << file.path;
    for (std::size_t s = 0; s < sheets->size(); ++s) {
      const ExportSnapshot& sheet = (*sheets)[s];
      const json& theirs = (*read)[s]["cells"];
      EXPECT_EQ(sheet.name, (*read)[s]["name"]) << file.path;
      EXPECT_EQ(sheet.cell_count(), theirs.size()) << file.path << " sheet " << s;
      const std::string& ours = (*snapshots_)[s].name;
      for (const auto& placed : sheet.cells()) {
        const std::string address = format_cell_address(placed.column, placed.row);
        const std::string where = fmt::format("{} {}!{}", file.path, sheet.name, address);
        if (!theirs.contains(address)) {
          ADD_FAILURE() << where << ": not in the peer's reading";
          continue;
        }
        const json& cell = theirs[address];
        if (!peer_changes(file, ours, address, "value")) {
          EXPECT_TRUE(same_value(cell, typed_value(placed.cell), kExactCells.contains(address)))
              << where << ": " << cell.dump() << " imported as " << typed_value(placed.cell).dump();
        }
        if (!peer_changes(file, ours, address, "format")) {
          EXPECT_EQ(format_category(placed.cell.kind), cell["format"]) << where;
        }
      }
    }
  }
}

TEST_F(Interop, PeerResavedFilesImportAsExported) {
  ASSERT_TRUE(converted_) << "a peer failed to convert the files";
  const auto expected = cell_lines(*snapshots_);
  for (const PeerFile& file : peer_files()) {
    const auto back = reimported(folder_->path() / file.path);
    ASSERT_TRUE(back.has_value()) << file.path << ": " << back.error();
    expect_round_trip(file, cell_lines(*back), expected);
  }
}

// Our CSV file as each peer reads it: dates and times are dates and times, not their serial
// numbers; other numbers are numbers and texts texts.
TEST_F(Interop, PeersReadOurCsvDatesAsDates) {
  ASSERT_TRUE(converted_) << "a peer failed to convert the files";
  const ExportSnapshot& mixed = snapshots_->front();
  for (const char* path : {"lo_xlsx/ours_c.xlsx", "gn_xlsx/ours_c.xlsx"}) {
    const auto read = testing::run_reader("read_cells.py", folder_->path() / path);
    ASSERT_TRUE(read.has_value()) << path;
    const json& theirs = (*read)[0]["cells"];
    std::size_t dates = 0;
    for (const auto& placed : mixed.cells()) {
      const GridCell& cell = placed.cell;
      const auto number = parse_decimal(cell.text);
      // Before 1 March 1900 neither peer counts the false 29 February of the 1900 system.
      if (cell.text_value || (cell.kind != 4 && cell.kind != 5) || !number ||
          (cell.kind == 4 && *number < 61)) {
        continue;
      }
      // Written as its number (a time with seconds, a date with its time of day, a duration):
      // the next test's.
      if (parse_decimal(csv_field_text(cell))) continue;
      // LibreOffice reads a time from CSV only when told to detect special numbers, which its
      // default import does not: 13:45 stays the text it is there.
      if (cell.kind == 5 && std::string(path).starts_with("lo_")) continue;
      const std::string address = format_cell_address(placed.column, placed.row);
      ASSERT_TRUE(theirs.contains(address)) << path << " " << address;
      const json& got = theirs[address];
      // A date shows its day, a time its hours and minutes.
      const double shown = cell.kind == 4 ? std::floor(*number) : std::round(*number * 1440) / 1440;
      EXPECT_EQ(got["type"], "n") << path << " " << address << ": " << got.dump();
      EXPECT_EQ(got["format"], cell.kind == 4 ? "date" : "time") << path << " " << address;
      EXPECT_TRUE(same_value(got, json{{"type", "n"}, {"value", shown}}))
          << path << " " << address << ": " << got.dump() << " for " << shown;
      ++dates;
    }
    EXPECT_GE(dates, 3u) << path;
  }
}

// Every number of our CSV file that is written as a number reads, in each peer, as the very
// double the cell holds: all its digits, the time of a date and the seconds of a time included.
TEST_F(Interop, PeersReadOurCsvNumbersAsTheSameDoubles) {
  ASSERT_TRUE(converted_) << "a peer failed to convert the files";
  const ExportSnapshot& mixed = snapshots_->front();
  for (const char* path : {"lo_xlsx/ours_c.xlsx", "gn_xlsx/ours_c.xlsx"}) {
    const auto read = testing::run_reader("read_cells.py", folder_->path() / path);
    ASSERT_TRUE(read.has_value()) << path;
    const json& theirs = (*read)[0]["cells"];
    std::size_t numbers = 0;
    for (const auto& placed : mixed.cells()) {
      const auto written = parse_decimal(csv_field_text(placed.cell));
      if (placed.cell.text_value || !written || !std::isfinite(*written)) continue;
      const std::string address = format_cell_address(placed.column, placed.row);
      ASSERT_TRUE(theirs.contains(address)) << path << " " << address;
      const json& got = theirs[address];
      // LibreOffice writes its reading with 15 significant digits.
      const double expected = std::string(path).starts_with("lo_")
                                  ? std::stod(fmt::format("{:.15g}", *written))
                                  : *written;
      EXPECT_TRUE(got["type"] == "n" && got["value"].get<double>() == expected)
          << path << " " << address << ": " << got.dump() << " for " << placed.cell.text;
      ++numbers;
    }
    EXPECT_GE(numbers, 10u) << path;
  }
}

}  // namespace
}  // namespace quillo
