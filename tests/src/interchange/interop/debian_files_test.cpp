// Spreadsheet files that no one here wrote, as Debian ships them: the sample workbooks of two R
// packages and of a converter's tests, the templates of one peer (saved by it as ODS and XLSX)
// and the CSV tables of the release data. Each file is imported through the ImportSheets action
// and evaluated as the workbook would, and every cell is compared with what LibreOffice and
// Gnumeric make of the same file; then our XLSX, ODS and CSV export of it is read by both peers
// again. The packages are fetched with apt-get download and unpacked into the build tree, never
// installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "../oracle.h"
#include "interchange/csv/csv.h"
#include "interchange/export/sheet_snapshot.h"
#include "interchange/import/imported_sheets.h"
#include "interchange/ods/ods_export.h"
#include "interchange/xlsx/xlsx_export.h"
#include "interchange/ods/ods_import.h"
#include "interchange/xlsx/xlsx_import.h"
#include "model/cell_address.h"
#include "model/number_text.h"
#include "recalculated_import.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kPackages =
    "r-cran-readxl r-cran-openxlsx gnumeric-common distro-info-data xlsx2csv";

// A cell, a range of cells, a sheet or a file ("*" sheet) that a peer reads differently from us,
// and why.
struct Documented {
  const char* file;   // the file's name
  const char* peer;   // "libreoffice", "gnumeric" or "*"
  const char* sheet;  // a sheet name or "*"
  const char* cells;  // an address, a range "A1:B2" or "*"
  const char* cause;
};

const Documented kDocumented[] = {
#include "debian_files_differences.inc"
};

bool covers(std::string_view cells, const CellCoord& cell) {
  if (cells == "*") return true;
  const std::size_t colon = cells.find(':');
  const auto first = parse_cell_reference(cells.substr(0, colon));
  const auto last =
      colon == std::string_view::npos ? first : parse_cell_reference(cells.substr(colon + 1));
  if (!first || !last) {
    ADD_FAILURE() << "not a cell or a range in the table: " << cells;
    return false;
  }
  return first->col <= cell.col && cell.col <= last->col && first->row <= cell.row &&
         cell.row <= last->row;
}

bool documented(const std::string& file, const std::string& peer, const std::string& sheet,
                const std::optional<CellCoord>& cell) {
  for (const Documented& d : kDocumented) {
    if (file == d.file && (std::string(d.peer) == "*" || peer == d.peer) &&
        (std::string(d.sheet) == "*" || sheet == d.sheet) &&
        (std::string(d.cells) == "*" || (cell && covers(d.cells, *cell)))) {
      return true;
    }
  }
  return false;
}

int run(const std::string& command) {
  return std::system(command.c_str());
}

class DebianFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path root = QUILLO_INTEROP_FILES_DIR;
    std::error_code ignored;
    fs::create_directories(root / "debs", ignored);
    // The packages are fetched once per build tree.
    const std::string fetch = fmt::format(
        "cd '{0}/debs' && {{ [ -e fetched ] || {{ rm -f *.deb && timeout 300 apt-get download {1} "
        ">download.log 2>&1 && touch fetched; }}; }} && rm -rf x && for f in *.deb; do dpkg -x "
        "\"$f\" x || exit 1; "
        "done",
        root.string(), kPackages);
    if (run(fetch) != 0) {
      skip_ = new std::string(
          fmt::format("the Debian packages could not be fetched (apt-get download {}; see {}/debs/"
                      "download.log): this test needs Debian's package registry",
                      kPackages, root.string()));
      return;
    }
    // Our inputs, each under a name of its own; the templates as their own program saves them.
    const std::string gather = fmt::format(
        "cd '{0}' && rm -rf in lo gn profile && mkdir in lo gn && x=debs/x && "
        "cp $x/usr/lib/R/site-library/readxl/extdata/*.xlsx "
        "$x/usr/lib/R/site-library/openxlsx/extdata/*.xlsx $x/usr/share/distro-info/*.csv "
        "$x/usr/share/doc/xlsx2csv/examples/test/*.xlsx in/ && "
        "for t in $x/usr/share/gnumeric/*/templates/*.gnumeric; do n=$(basename $t .gnumeric); "
        "ssconvert -T Gnumeric_OpenCalc:odf $t in/$n-template.ods >/dev/null 2>&1 && "
        "ssconvert -T Gnumeric_Excel:xlsx2 $t in/$n-template-x.xlsx >/dev/null 2>&1 || exit 1; "
        "done && timeout 600 soffice -env:UserInstallation=file://{0}/profile --headless "
        "--convert-to xlsx --outdir lo in/* >/dev/null 2>&1 && for f in in/*; do "
        "n=$(basename $f); ssconvert -T Gnumeric_Excel:xlsx2 $f gn/${{n%.*}}.xlsx "
        ">/dev/null 2>&1 || exit 1; done",
        root.string());
    converted_ = run(gather) == 0;
  }
  static void TearDownTestSuite() {
    delete skip_;
    skip_ = nullptr;
  }

  void SetUp() override {
    if (skip_ != nullptr) GTEST_SKIP() << *skip_;
  }

  static std::vector<fs::path> inputs() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLO_INTEROP_FILES_DIR) / "in")) {
      files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  static std::string* skip_;
  static bool converted_;
};

std::string* DebianFiles::skip_ = nullptr;
bool DebianFiles::converted_ = false;

// Our import of a file, taken in and evaluated as the workbook would.
std::expected<std::vector<ExportSnapshot>, std::string> imported(const fs::path& path) {
  std::expected<std::vector<ImportedGrid>, std::string> grids;
  if (path.extension() == ".csv") {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto grid = import_csv_text(text, csv_import_sheet_name(path));
    if (!grid) return std::unexpected(grid.error());
    grids = std::vector<ImportedGrid>{std::move(*grid)};
  } else {
    grids = path.extension() == ".ods" ? import_ods(path) : import_xlsx(path);
  }
  return testing::recalculated_import(grids);
}

const std::set<std::string> kErrorTexts = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                           "#NAME?", "#NUM!",   "#N/A"};

// Our evaluated cell in the reader script's terms.
json our_value(const GridCell& cell) {
  if (cell.text_value) return {{"type", "s"}, {"value", cell.text}};
  if (const auto number = parse_decimal(cell.text); number && std::isfinite(*number)) {
    return {{"type", "n"}, {"value", *number}};
  }
  if (cell.text == "TRUE" || cell.text == "FALSE") {
    return {{"type", "b"}, {"value", cell.text == "TRUE"}};
  }
  if (kErrorTexts.contains(cell.text)) return {{"type", "e"}, {"value", cell.text}};
  return {{"type", "s"}, {"value", cell.text}};
}

// Files whose numbers a peer writes with 15 significant digits, so that they come back within
// one unit in the last place rather than exactly.
struct FifteenDigits {
  const char* file;
  const char* peer;
  const char* cause;
};
const std::vector<FifteenDigits> kFifteenDigits = {
#include "debian_files_fifteen_digits.inc"
};

bool within_one_ulp(const std::string& file, const std::string& peer) {
  for (const FifteenDigits& row : kFifteenDigits) {
    if (file == row.file && peer == row.peer) return true;
  }
  return false;
}

// Numbers compare exactly; a date or time of the peer's comes through the reader script's
// datetime, to nine decimals of a day.
bool same(const json& ours, const json& theirs, bool one_ulp) {
  if (ours["type"] != theirs["type"]) {
    // An empty text result is no value to a peer.
    return ours["type"] == "s" && ours["value"] == "" && theirs["value"] == "";
  }
  if (ours["type"] == "n") {
    const double x = ours["value"].get<double>();
    const double y = theirs["value"].get<double>();
    if (theirs["format"] == "date" || theirs["format"] == "time") return std::fabs(x - y) <= 5e-10;
    if (x == y) return true;
    return one_ulp && (std::nextafter(x, y) == y);
  }
  return ours["value"] == theirs["value"];
}

// The peer's sheets by name: sheets are matched by name, not by position.
std::map<std::string, json> sheets_by_name(const json& read) {
  std::map<std::string, json> sheets;
  for (const auto& sheet : read) sheets[sheet["name"].get<std::string>()] = sheet["cells"];
  return sheets;
}

// Every cell of `ours` against the peer's reading of `converted`; what differs and is not
// documented for `name` goes to `differences`. The number of cells compared.
std::size_t compare_with_peer(const std::string& name, const std::string& peer,
                              const std::vector<ExportSnapshot>& ours, const fs::path& converted,
                              std::vector<std::string>& differences) {
  const auto read = testing::run_reader("read_cells.py", converted);
  if (!read) {
    differences.push_back(fmt::format("{} {}: the peer's file {} cannot be read", name, peer,
                                      converted.string()));
    return 0;
  }
  auto theirs_by_name = sheets_by_name(*read);
  const bool one_ulp = within_one_ulp(name, peer);
  std::size_t compared = 0;
  for (const ExportSnapshot& sheet : ours) {
    const auto found = theirs_by_name.find(sheet.name);
    if (found == theirs_by_name.end()) {
      if (!documented(name, peer, sheet.name, std::nullopt)) {
        differences.push_back(
            fmt::format("{} {}: our sheet {} is not among the peer's", name, peer, sheet.name));
      }
      continue;
    }
    json theirs = std::move(found->second);
    theirs_by_name.erase(found);
    for (const auto& placed : sheet.cells()) {
      const std::string address = format_cell_address(placed.column, placed.row);
      const json mine = our_value(placed.cell);
      const bool known = documented(name, peer, sheet.name, CellCoord{placed.column, placed.row});
      if (!theirs.contains(address)) {
        if (!(mine["type"] == "s" && mine["value"] == "") && !known) {
          differences.push_back(fmt::format("{} {} {}!{}: ours {}, none in the peer's", name,
                                            peer, sheet.name, address, mine.dump()));
        }
        continue;
      }
      ++compared;
      if (!same(mine, theirs[address], one_ulp) && !known) {
        differences.push_back(fmt::format("{} {} {}!{}: ours {}, the peer's {} ({})", name, peer,
                                          sheet.name, address, mine.dump(),
                                          theirs[address].dump(),
                                          placed.cell.formula.value_or("")));
      }
      theirs.erase(address);
    }
    for (const auto& [address, cell] : theirs.items()) {
      if (cell["type"] == "s" && cell["value"] == "") continue;
      if (!documented(name, peer, sheet.name, parse_cell_reference(address))) {
        differences.push_back(fmt::format("{} {} {}!{}: none of ours, the peer's {}", name, peer,
                                          sheet.name, address, cell.dump()));
      }
    }
  }
  for (const auto& [sheet, cells] : theirs_by_name) {
    if (!documented(name, peer, sheet, std::nullopt)) {
      differences.push_back(
          fmt::format("{} {}: the peer's sheet {} is not among ours", name, peer, sheet));
    }
  }
  return compared;
}

// All differences to a file beside the packages; the first few in the failure.
void expect_no_differences(const std::vector<std::string>& differences, const char* file) {
  const fs::path listed = fs::path(QUILLO_INTEROP_FILES_DIR) / file;
  std::ofstream out(listed);
  std::string shown;
  for (std::size_t i = 0; i < differences.size(); ++i) {
    out << differences[i] << "\n";
    if (i < 60) shown += differences[i] + "\n";
  }
  EXPECT_TRUE(differences.empty())
      << differences.size() << " differences not documented (all in " << listed.string() << "):\n"
      << shown;
}

TEST_F(DebianFiles, EveryCellReadsAsThePeersReadIt) {
  ASSERT_TRUE(converted_) << "a peer failed to convert the files in " << QUILLO_INTEROP_FILES_DIR;
  const auto files = inputs();
  ASSERT_GE(files.size(), 40u);
  std::vector<std::string> differences;
  std::size_t compared = 0;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    const auto ours = imported(file);
    if (!ours) {
      if (!documented(name, "*", "*", std::nullopt)) {
        differences.push_back(fmt::format("{}: not imported: {}", name, ours.error()));
      }
      continue;
    }
    for (const char* peer : {"libreoffice", "gnumeric"}) {
      const fs::path converted = fs::path(QUILLO_INTEROP_FILES_DIR) /
                                 (std::string(peer) == "libreoffice" ? "lo" : "gn") /
                                 (file.stem().string() + ".xlsx");
      compared += compare_with_peer(name, peer, *ours, converted, differences);
    }
  }
  EXPECT_GT(compared, 1000u);
  expect_no_differences(differences, "differences.txt");
}

// Each imported file exported by us as XLSX, ODS and CSV (its first sheet) and read by both
// peers: every value as we hold it.
TEST_F(DebianFiles, OurExportsOfEveryFileReadAsWeHoldThem) {
  ASSERT_TRUE(converted_) << "a peer failed to convert the files in " << QUILLO_INTEROP_FILES_DIR;
  const fs::path root = QUILLO_INTEROP_FILES_DIR;
  ASSERT_EQ(run(fmt::format("cd '{}' && rm -rf out out-lo out-gn && mkdir out out-lo out-gn",
                            root.string())),
            0);
  std::map<std::string, std::vector<ExportSnapshot>> written;  // by the exported file's stem
  for (const fs::path& file : inputs()) {
    auto ours = imported(file);
    if (!ours) continue;  // the first test reports it
    const std::string stem = file.stem().string();
    ASSERT_TRUE(export_xlsx(root / "out" / (stem + "-x.xlsx"), *ours)) << stem;
    ASSERT_TRUE(write_ods(root / "out" / (stem + "-o.ods"), *ours)) << stem;
    // A CSV file holds one sheet, named after the file when it comes back.
    ExportSnapshot first = ours->front();
    first.name = stem + "-c";
    ASSERT_TRUE(export_csv(root / "out" / (stem + "-c.csv"), first)) << stem;
    written[stem + "-x"] = *ours;
    written[stem + "-o"] = *ours;
    written[stem + "-c"] = {std::move(first)};
  }
  // LibreOffice reads times and numbers with an exponent from CSV only when told to detect
  // special numbers, as its import dialog offers.
  const std::string convert = fmt::format(
      "cd '{0}' && timeout 900 soffice -env:UserInstallation=file://{0}/profile --headless "
      "--convert-to xlsx --outdir out-lo out/*.xlsx out/*.ods >/dev/null 2>&1 && "
      "timeout 900 soffice -env:UserInstallation=file://{0}/profile --headless "
      "--infilter=CSV:44,34,76,1,,0,false,true --convert-to xlsx --outdir out-lo out/*.csv "
      ">/dev/null 2>&1 && for f in out/*; do "
      "n=$(basename $f); ssconvert -T Gnumeric_Excel:xlsx2 $f out-gn/${{n%.*}}.xlsx "
      ">/dev/null 2>&1 || exit 1; done",
      root.string());
  ASSERT_EQ(run(convert), 0) << "a peer failed to convert our files in " << root.string();
  std::vector<std::string> differences;
  std::size_t compared = 0;
  for (const auto& [stem, sheets] : written) {
    for (const char* peer : {"libreoffice", "gnumeric"}) {
      const fs::path converted =
          root / (std::string(peer) == "libreoffice" ? "out-lo" : "out-gn") / (stem + ".xlsx");
      compared += compare_with_peer(stem, peer, sheets, converted, differences);
    }
  }
  EXPECT_GT(compared, 1000u);
  expect_no_differences(differences, "export-differences.txt");
}

}  // namespace
}  // namespace quillo
