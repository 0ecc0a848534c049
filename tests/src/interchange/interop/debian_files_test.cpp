// Spreadsheet files that no one here wrote, as Debian ships them: the sample workbooks of two R
// packages, the templates of one peer (saved by it as ODS and XLSX) and the CSV tables of the
// release data. Each file is imported and evaluated as the workbook would, and every cell is
// compared with what LibreOffice and Gnumeric make of the same file. The packages are fetched
// with apt-get download and unpacked into the build tree, never installed.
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
#include "interchange/ods/ods_import.h"
#include "interchange/xlsx/xlsx_import.h"
#include "model/cell_address.h"
#include "model/number_text.h"
#include "recalculated_import.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kPackages = "r-cran-readxl r-cran-openxlsx gnumeric-common distro-info-data";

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
        "$x/usr/lib/R/site-library/openxlsx/extdata/*.xlsx $x/usr/share/distro-info/*.csv in/ && "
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

bool same(const json& ours, const json& theirs) {
  if (ours["type"] != theirs["type"]) {
    // An empty text result is no value to a peer.
    return ours["type"] == "s" && ours["value"] == "" && theirs["value"] == "";
  }
  if (ours["type"] == "n") {
    const double x = ours["value"].get<double>();
    const double y = theirs["value"].get<double>();
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
  }
  return ours["value"] == theirs["value"];
}

TEST_F(DebianFiles, EveryCellReadsAsThePeersReadIt) {
  ASSERT_TRUE(converted_) << "a peer failed to convert the files in " << QUILLO_INTEROP_FILES_DIR;
  const auto files = inputs();
  ASSERT_GE(files.size(), 25u);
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
      const auto read = testing::run_reader("read_cells.py", converted);
      ASSERT_TRUE(read.has_value()) << converted;
      for (std::size_t s = 0; s < ours->size() && s < read->size(); ++s) {
        const ExportSnapshot& sheet = (*ours)[s];
        json theirs = (*read)[s]["cells"];
        for (const auto& placed : sheet.cells()) {
          const std::string address = format_cell_address(placed.column, placed.row);
          const json mine = our_value(placed.cell);
          const bool known =
              documented(name, peer, sheet.name, CellCoord{placed.column, placed.row});
          if (!theirs.contains(address)) {
            if (!(mine["type"] == "s" && mine["value"] == "") && !known) {
              differences.push_back(fmt::format("{} {} {}!{}: ours {}, none in the peer's", name,
                                                peer, sheet.name, address, mine.dump()));
            }
            continue;
          }
          ++compared;
          if (!same(mine, theirs[address]) && !known) {
            differences.push_back(fmt::format(
                "{} {} {}!{}: ours {}, the peer's {} ({})", name, peer, sheet.name, address,
                mine.dump(), theirs[address].dump(), placed.cell.formula.value_or("")));
          }
          theirs.erase(address);
        }
        for (const auto& [address, cell] : theirs.items()) {
          if (cell["type"] == "s" && cell["value"] == "") continue;
          if (!documented(name, peer, sheet.name, parse_cell_reference(address))) {
            differences.push_back(fmt::format("{} {} {}!{}: none of ours, the peer's {}", name,
                                              peer, sheet.name, address, cell.dump()));
          }
        }
      }
      if (ours->size() != read->size() && !documented(name, peer, "*", std::nullopt)) {
        differences.push_back(fmt::format("{} {}: {} sheets of ours, {} of the peer's", name, peer,
                                          ours->size(), read->size()));
      }
    }
  }
  EXPECT_GT(compared, 1000u);
  // All of them to a file beside the packages; the first few in the failure.
  const fs::path listed = fs::path(QUILLO_INTEROP_FILES_DIR) / "differences.txt";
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

}  // namespace
}  // namespace quillo
