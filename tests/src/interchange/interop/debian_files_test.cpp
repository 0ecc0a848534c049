// Spreadsheet files that no one here wrote, as Debian ships them: the sample workbooks of two R
// packages and of a converter, the templates of one peer (saved by it as ODS and XLSX) and the
// CSV tables of the release data. Each file is imported through the import action and evaluated
// as the workbook would, and every cell is compared with what LibreOffice and Gnumeric make of
// the same file: its value exactly, its sheet by name, and the text it shows where the peer's
// number format is one of ours. Then each import is exported as XLSX, ODS and CSV (every sheet)
// and both peers read those files back to the same values. The packages are fetched with
// apt-get download and unpacked into the build tree, never installed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "../oracle.h"
#include "interchange/csv/csv.h"
#include "interchange/export/sheet_snapshot.h"
#include "interchange/import/imported_sheets.h"
#include "interchange/ods/ods_export.h"
#include "interchange/ods/ods_import.h"
#include "interchange/xlsx/xlsx_export.h"
#include "interchange/xlsx/xlsx_import.h"
#include "peer_comparison.h"
#include "recalculated_import.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Comparing;
using testing::Documented;
using testing::PeerComparison;
using testing::Rule;

constexpr const char* kPackages =
    "r-cran-readxl r-cran-openxlsx gnumeric-common distro-info-data xlsx2csv";
constexpr const char* kPeers[] = {"libreoffice", "gnumeric"};

const Documented kDocumented[] = {
#include "debian_files_differences.inc"
};

// LibreOffice's CSV import: comma, double quotes, UTF-8, from the first line, special numbers
// (dates, times, truth values) detected.
constexpr const char* kCsvInput = "Text - txt - csv (StarCalc):44,34,76,1,,0,false,true";
// LibreOffice's CSV export: comma, double quotes, UTF-8, cells as shown, every sheet to a file of
// its own named "<file>-<sheet>.csv".
constexpr const char* kShownCsv =
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1";

int run(const std::string& command) {
  return std::system(command.c_str());
}

fs::path files_dir() {
  return QUILLO_INTEROP_FILES_DIR;
}

// Our import of a file, taken in through the import action and evaluated as the workbook would.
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

// Our exports of an import: "<stem>~x.xlsx", "<stem>~o.ods" and "<stem>~c<n>.csv" for sheet n
// (from 1), each a name of its own once a peer replaces the extension.
std::string export_stem(const fs::path& input, const std::string& leg, std::size_t sheet = 0) {
  const std::string stem = input.stem().string();
  if (leg == "csv") return fmt::format("{}~c{}", stem, sheet + 1);
  return stem + (leg == "xlsx" ? "~x" : "~o");
}

std::expected<void, std::string> export_all(const fs::path& input,
                                            const std::vector<ExportSnapshot>& sheets) {
  const fs::path out = files_dir() / "out";
  if (auto done = export_xlsx(out / (export_stem(input, "xlsx") + ".xlsx"), sheets); !done) {
    return done;
  }
  if (auto done = write_ods(out / (export_stem(input, "ods") + ".ods"), sheets); !done) {
    return done;
  }
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    if (auto done = export_csv(out / (export_stem(input, "csv", s) + ".csv"), sheets[s]); !done) {
      return done;
    }
  }
  return {};
}

std::vector<CsvField> csv_file_fields(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parse_csv(text).fields;
}

class DebianFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path root = files_dir();
    std::error_code ignored;
    fs::create_directories(root / "debs", ignored);
    // The packages are fetched once per build tree.
    const std::string fetch = fmt::format(
        "cd '{0}/debs' && {{ [ \"$(cat fetched 2>/dev/null)\" = '{1}' ] || {{ rm -f *.deb fetched "
        "&& timeout 300 apt-get download {1} >download.log 2>&1 && echo '{1}' >fetched; }}; }} && "
        "rm -rf x && for f in *.deb; do dpkg -x \"$f\" x || exit 1; done",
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
        "cd '{0}' && rm -rf in lo lo-shown gn out out-lo out-gn profile && mkdir in lo lo-shown gn "
        "out out-lo out-gn && x=debs/x && "
        "cp $x/usr/lib/R/site-library/readxl/extdata/*.xlsx "
        "$x/usr/lib/R/site-library/openxlsx/extdata/*.xlsx "
        "$x/usr/share/doc/xlsx2csv/examples/test/*.xlsx $x/usr/share/distro-info/*.csv in/ && "
        "for t in $x/usr/share/gnumeric/*/templates/*.gnumeric; do n=$(basename $t .gnumeric); "
        "ssconvert -T Gnumeric_OpenCalc:odf $t in/$n-template.ods >/dev/null 2>&1 && "
        "ssconvert -T Gnumeric_Excel:xlsx2 $t in/$n-template-x.xlsx >/dev/null 2>&1 || exit 1; "
        "done",
        root.string());
    if (run(gather) != 0) return;
    for (const auto& entry : fs::directory_iterator(root / "in")) inputs_->push_back(entry.path());
    std::sort(inputs_->begin(), inputs_->end());
    for (const fs::path& input : *inputs_) {
      auto sheets = imported(input);
      if (sheets) {
        if (auto done = export_all(input, *sheets); !done) {
          sheets = std::unexpected("not exported: " + done.error());
        }
      }
      ours_->emplace(input.filename().string(), std::move(sheets));
    }
    // Both peers at once, each reading every input and every export of ours. LibreOffice reads
    // a CSV file as UTF-8 and finds its dates, times and truth values, as its import dialog
    // offers; Gnumeric's own CSV writes no shown text from the first cell on, so only
    // LibreOffice gives it.
    const std::string convert = fmt::format(
        "cd '{0}' || exit 1; lo() {{ timeout 900 soffice -env:UserInstallation=file://{0}/profile "
        "--headless \"$@\" >/dev/null 2>&1; }}; csv='--infilter={1}'; "
        "{{ lo --convert-to xlsx --outdir lo in/*.xlsx in/*.ods && "
        "lo \"$csv\" --convert-to xlsx --outdir lo in/*.csv && "
        "lo --convert-to '{2}' --outdir lo-shown in/*.xlsx in/*.ods && "
        "lo \"$csv\" --convert-to '{2}' --outdir lo-shown in/*.csv && "
        "lo --convert-to xlsx --outdir out-lo out/*.xlsx out/*.ods && "
        "lo \"$csv\" --convert-to xlsx --outdir out-lo out/*.csv; }} & "
        "gnumeric=$(for f in in/* out/*; do n=$(basename $f); d=gn; [ ${{f%%/*}} = out ] && "
        "d=out-gn; ssconvert -T Gnumeric_Excel:xlsx2 $f $d/${{n%.*}}.xlsx >/dev/null 2>&1 || "
        "echo $f; done); wait $! && [ -z \"$gnumeric\" ]",
        root.string(), kCsvInput, kShownCsv);
    converted_ = run(convert) == 0;
  }
  static void TearDownTestSuite() {
    // A documented difference that no comparison met is gone, and its row with it.
    if (tests_run_ == 2) {
      for (std::size_t i = 0; i < std::size(kDocumented); ++i) {
        if (!used_rows_->contains(i)) {
          ADD_FAILURE() << "documented but not met: " << kDocumented[i].file << " "
                        << kDocumented[i].peer << " " << kDocumented[i].leg << " "
                        << kDocumented[i].sheet << "!" << kDocumented[i].cells << " ("
                        << kDocumented[i].cause << ")";
        }
      }
    }
    delete skip_;
    skip_ = nullptr;
  }

  void SetUp() override {
    if (skip_ != nullptr) GTEST_SKIP() << *skip_;
    ASSERT_TRUE(converted_) << "a peer failed to convert the files in " << files_dir();
    ASSERT_GE(inputs_->size(), 40u);
  }

  // The peer's readings of its conversions to XLSX in each of `dirs`, by "<dir>/<stem>". The
  // reader takes a second or more per file, so four run at once.
  static std::map<std::string, json> peer_readings(std::initializer_list<const char*> dirs) {
    std::vector<fs::path> files;
    for (const char* dir : dirs) {
      for (const auto& entry : fs::directory_iterator(files_dir() / dir)) {
        files.push_back(entry.path());
      }
    }
    std::vector<std::optional<json>> read(files.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
      readers.emplace_back([&] {
        for (std::size_t i; (i = next++) < files.size();) {
          read[i] = testing::run_reader("read_cells.py", files[i]);
        }
      });
    }
    for (std::thread& reader : readers) reader.join();
    std::map<std::string, json> readings;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!read[i]) ADD_FAILURE() << "not read: " << files[i];
      readings[(files[i].parent_path().filename() / files[i].stem()).string()] =
          read[i].value_or(json::array());
    }
    return readings;
  }

  static const json& reading(const std::map<std::string, json>& readings, const std::string& dir,
                             const std::string& stem) {
    static const json none = json::array();
    const auto found = readings.find(dir + "/" + stem);
    if (found == readings.end()) ADD_FAILURE() << "no conversion " << dir << "/" << stem;
    return found == readings.end() ? none : found->second;
  }

  // All differences to a file beside the packages; the first few in the failure.
  static void expect_none(const PeerComparison& comparison, const std::string& file) {
    const fs::path listed = files_dir() / file;
    std::ofstream out(listed);
    std::string shown;
    const auto& differences = comparison.differences();
    for (std::size_t i = 0; i < differences.size(); ++i) {
      out << differences[i] << "\n";
      if (i < 60) shown += differences[i] + "\n";
    }
    EXPECT_TRUE(differences.empty())
        << differences.size() << " differences not documented (all in " << listed.string() << "):\n"
        << shown;
    std::cout << comparison.compared_values() << " values and " << comparison.compared_texts()
              << " shown texts compared\n";
    used_rows_->insert(comparison.used_rows().begin(), comparison.used_rows().end());
    ++tests_run_;
  }

  static inline std::string* skip_ = nullptr;
  static inline int tests_run_ = 0;
  static inline auto* used_rows_ = new std::set<std::size_t>;
  static inline bool converted_ = false;
  static inline auto* inputs_ = new std::vector<fs::path>;
  static inline auto* ours_ =
      new std::map<std::string, std::expected<std::vector<ExportSnapshot>, std::string>>;
};

TEST_F(DebianFiles, EveryCellReadsAndShowsAsThePeersReadIt) {
  PeerComparison comparison(kDocumented);
  const auto readings = peer_readings({"lo", "gn"});
  for (const fs::path& input : *inputs_) {
    const std::string name = input.filename().string();
    const std::string stem = input.stem().string();
    const auto& ours = ours_->at(name);
    if (!ours) {
      if (!comparison.documented({name, "*", "import"}, Rule::Differs, "*", std::nullopt)) {
        comparison.add(fmt::format("{}: not imported: {}", name, ours.error()));
      }
      continue;
    }
    std::map<std::string, std::vector<CsvField>> shown;
    for (const ExportSnapshot& sheet : *ours) {
      shown[sheet.name] =
          csv_file_fields(files_dir() / "lo-shown" / fmt::format("{}-{}.csv", stem, sheet.name));
    }
    for (const std::string peer : kPeers) {
      const bool lo = peer == "libreoffice";
      const std::optional<std::string> named_after_file =
          input.extension() == ".csv" ? std::optional(name) : std::nullopt;
      comparison.compare({name, peer, "import"}, *ours, reading(readings, lo ? "lo" : "gn", stem),
                         lo ? shown : std::map<std::string, std::vector<CsvField>>{},
                         named_after_file);
    }
  }
  EXPECT_GT(comparison.compared_values(), 10000u);
  EXPECT_GT(comparison.compared_texts(), 5000u);
  expect_none(comparison, "differences.txt");
}

TEST_F(DebianFiles, OurExportsReadBackInBothPeers) {
  PeerComparison comparison(kDocumented);
  const auto readings = peer_readings({"out-lo", "out-gn"});
  for (const fs::path& input : *inputs_) {
    const std::string name = input.filename().string();
    const auto& ours = ours_->at(name);
    if (!ours) continue;  // the import test lists it
    for (const std::string peer : kPeers) {
      const std::string dir = peer == "libreoffice" ? "out-lo" : "out-gn";
      for (const std::string leg : {"xlsx", "ods"}) {
        comparison.compare({name, peer, leg}, *ours,
                           reading(readings, dir, export_stem(input, leg)));
      }
      for (std::size_t s = 0; s < ours->size(); ++s) {
        // A CSV file's one sheet is named after the file.
        ExportSnapshot sheet = (*ours)[s];
        sheet.name = export_stem(input, "csv", s);
        comparison.compare({name, peer, "csv"}, std::span(&sheet, 1),
                           reading(readings, dir, sheet.name), {}, sheet.name + ".csv");
      }
    }
  }
  EXPECT_GT(comparison.compared_values(), 30000u);
  expect_none(comparison, "export-differences.txt");
}

}  // namespace
}  // namespace quillo
