/*
 * Checks the worker's file-level jobs. An export reserves a temporary file beside the destination,
 * named from the destination, the job's generation and a UUID, and writes the whole file there;
 * finish_export later publishes it by renaming it over the destination. On failure or discard, no
 * temporary file remains. An import checks the chosen path, its type, its size and its encoding
 * before reading it, and returns named grids. The helpers list a directory in sorted order, write
 * and read raw bytes, build sheet contents from coordinate and input pairs, and reduce an outcome
 * to its error text.
 */
#include "interchange/worker/interchange_worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "oracle.h"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  // Sorted so comparisons do not depend on the order the directory returns its entries in.
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void write_text(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

SheetContents sheet(std::string name, std::vector<std::pair<CellCoord, std::string>> inputs) {
  SheetContents contents;
  contents.name = std::move(name);
  // A later pair for the same coordinate replaces an earlier one.
  for (auto& [coord, raw] : inputs) contents.raw_inputs.insert_or_assign(coord, std::move(raw));
  return contents;
}

std::string error_of(const InterchangeOutcome& outcome) {
  const auto* error = std::get_if<std::string>(&outcome);
  // A successful outcome turns into "<no error>", so an EXPECT_EQ on an error shows the success
  // rather than an empty string.
  return error ? *error : std::string("<no error>");
}

std::string errno_text(std::errc code) {
  // The system's message for that errno value, which the worker puts into its own error strings.
  return std::make_error_code(code).message();
}

TEST(InterchangeExport, EachFormatIsWrittenBesideTheDestinationAndPublished) {
  struct Case {
    InterchangeFormat format;
    const char* file;
  };
  for (const Case c :
       {Case{InterchangeFormat::Csv, "out.csv"}, Case{InterchangeFormat::Xlsx, "out.xlsx"},
        Case{InterchangeFormat::Ods, "out.ods"}}) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    // Two missing folders lie between the temporary directory and the file, and the export job
    // must create them.
    const fs::path destination = dir.path() / "new" / "folder" / c.file;  // created on the way
    const std::vector<SheetContents> sheets = {
        sheet("Main", {{{0, 0}, "2"}, {{1, 0}, "=A1*21"}, {{0, 1}, "label"}}),
        sheet("Other", {{{0, 0}, "x"}})};
    const InterchangeOutcome outcome = run_export_job(destination, sheets, c.format, 7);
    const auto* written = std::get_if<ExportWritten>(&outcome);
    ASSERT_NE(written, nullptr) << error_of(outcome);
    EXPECT_EQ(written->destination, destination);
    EXPECT_EQ(written->temporary.parent_path(), destination.parent_path());
    const std::string name = written->temporary.filename();
    // For out.csv the prefix ".out.csv.zarn-export-7-" has 23 characters, and a 36-character UUID
    // and ".tmp" bring the name to 63.
    const std::string prefix = fmt::format(".{}.zarn-export-7-", c.file);
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    EXPECT_EQ(name.size(), prefix.size() + 36 + 4);
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    EXPECT_FALSE(fs::exists(destination));  // nothing reaches it before the publish
    EXPECT_GT(fs::file_size(written->temporary), 0u);

    ASSERT_TRUE(finish_export(written->temporary, destination));
    // After publishing, only the destination remains in the folder.
    EXPECT_EQ(entries(destination.parent_path()), std::vector<std::string>{c.file});

    const InterchangeOutcome back = run_import_job(destination, c.format);
    const auto* read = std::get_if<ImportRead>(&back);
    ASSERT_NE(read, nullptr) << error_of(back);
    EXPECT_EQ(read->source, destination);
    // CSV carries the active sheet only, the others every sheet.
    ASSERT_EQ(read->snapshots.size(), c.format == InterchangeFormat::Csv ? 1u : 2u);
    const ImportedGrid& main = read->snapshots[0];
    // ImportedGrid::at takes row then column, so (0, 1) is the formula cell, read back as its
    // result 42, which is 2 × 21.
    ASSERT_NE(main.at(0, 1), nullptr);
    EXPECT_EQ(main.at(0, 1)->text, "42");
    EXPECT_EQ(main.at(1, 0)->text, "label");
    if (c.format == InterchangeFormat::Csv) {
      // The far edge of the grid gives an empty trailing field, "label,".
      EXPECT_EQ(read_text(destination), "2,42\nlabel,\n");
      // CSV has no sheet names, so the sheet is named after the file name without its extension,
      // "out".
      EXPECT_EQ(main.name, "out");
    } else {
      EXPECT_EQ(main.name, "Main");
      EXPECT_EQ(main.at(0, 1)->formula, std::optional<std::string>("=A1*21"));
      EXPECT_EQ(read->snapshots[1].name, "Other");
    }
  }
}

TEST(InterchangeExport, AFailedExportLeavesNoTemporaryFileAndNoDestination) {
  struct Case {
    InterchangeFormat format;
    std::vector<SheetContents> sheets;
    std::string error;
  };
  const std::vector<Case> cases = {
      {InterchangeFormat::Csv, {}, "there is no active sheet to export"},
      // A lone far cell would make a gigantic dense file.
      {InterchangeFormat::Csv,
       {sheet("Far", {{{16383, 1048575}, "x"}})},
       "sheet Far is too large to export as CSV (17179869184 cells)"},
      {InterchangeFormat::Ods,
       {sheet("Far", {{{16383, 1048575}, "x"}})},
       "sheet Far is too large to export as ODS (17179869184 cells)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    const fs::path destination = dir.path() / "out";
    EXPECT_EQ(error_of(run_export_job(destination, c.sheets, c.format, 1)), c.error);
    // Each failure leaves the directory empty, with no temporary file and no destination.
    EXPECT_TRUE(entries(dir.path()).empty());
  }
}

TEST(InterchangeExport, DestinationWithoutParentIsRefused) {
  // "/" and the empty path both have no parent to put a temporary file beside.
  EXPECT_EQ(error_of(run_export_job("/", {}, InterchangeFormat::Csv, 1)),
            "export destination has no parent directory");
  EXPECT_EQ(error_of(run_export_job("", {}, InterchangeFormat::Csv, 1)),
            "export destination has no parent directory");
  // A bare file name has "." as its parent.
  EXPECT_EQ(export_parent_directory("out.csv"), fs::path("."));
  EXPECT_EQ(export_parent_directory("/tmp/a/out.csv"), fs::path("/tmp/a"));

  TempDir dir;
  const fs::path temporary = dir.path() / ".t.tmp";
  write_text(temporary, "data");
  // finish_export refuses such a destination too, and still removes the temporary file it was
  // given.
  EXPECT_EQ(finish_export(temporary, "/"),
            std::unexpected(std::string("export destination has no parent directory")));
  EXPECT_FALSE(fs::exists(temporary));
}

TEST(InterchangeExport, TemporaryNameUsesWorkbookForNamesThatAreNotUtf8) {
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  EXPECT_EQ(export_temporary_name("/d/Budget 2024.xlsx", 12, uuid),
            ".Budget 2024.xlsx.zarn-export-12-0f8fad5b-d9cb-469f-a165-70867728950e.tmp");
  // A byte such as 0xFF makes the name invalid UTF-8, so "workbook" replaces the file name in the
  // temporary name.
  EXPECT_EQ(export_temporary_name(fs::path("/d/bad\xff.csv"), 3, uuid),
            ".workbook.zarn-export-3-0f8fad5b-d9cb-469f-a165-70867728950e.tmp");

  TempDir dir;
  const fs::path destination = dir.path() / "caf\xe9.csv";
  const InterchangeOutcome outcome =
      run_export_job(destination, {sheet("S", {{{0, 0}, "1"}})}, InterchangeFormat::Csv, 5);
  const auto* written = std::get_if<ExportWritten>(&outcome);
  ASSERT_NE(written, nullptr) << error_of(outcome);
  // ".workbook.zarn-export-5-" has 24 characters, the part of the name that comes before the UUID.
  EXPECT_EQ(written->temporary.filename().string().substr(0, 24), ".workbook.zarn-export-5-");
}

TEST(InterchangeExport, ReservationRetriesTakenNamesAtMostFourTimes) {
  TempDir dir;
  const fs::path destination = dir.path() / "out.csv";
  // Fixed UUIDs whose last group is n padded with zeros to 12 digits, so the test can occupy the
  // names the sequence will produce.
  auto uuid = [](int n) { return fmt::format("00000000-0000-4000-8000-{:012}", n); };
  for (int n = 0; n < 4; ++n)
    write_text(dir.path() / export_temporary_name(destination, 9, uuid(n)), "old");

  int drawn = 0;
  // Draws uuid(0), uuid(1) and so on; drawn counts the attempts and is reset to replay the same
  // names.
  auto sequence = [&] { return uuid(drawn++); };
  EXPECT_EQ(reserve_export_temporary(dir.path(), destination, 9, sequence),
            std::unexpected(std::string("could not reserve an exclusive export temporary file")));
  // All four names are taken, so exactly four UUIDs are drawn before giving up.
  EXPECT_EQ(drawn, 4);

  fs::remove(dir.path() / export_temporary_name(destination, 9, uuid(3)));
  drawn = 0;
  // With uuid(3) freed, the fourth draw succeeds and creates an empty file, leaving the older
  // files untouched.
  auto reserved = reserve_export_temporary(dir.path(), destination, 9, sequence);
  ASSERT_TRUE(reserved) << reserved.error();
  EXPECT_EQ(reserved->filename(), export_temporary_name(destination, 9, uuid(3)));
  EXPECT_EQ(fs::file_size(*reserved), 0u);
  EXPECT_EQ(read_text(dir.path() / export_temporary_name(destination, 9, uuid(0))), "old");

  // A missing directory reports the system's error rather than the message for names that were all
  // taken.
  EXPECT_EQ(reserve_export_temporary(dir.path() / "missing", destination, 9, sequence),
            std::unexpected(errno_text(std::errc::no_such_file_or_directory)));
}

TEST(InterchangeExport, PublishingReplacesTheDestinationInOneRename) {
  TempDir dir;
  const fs::path destination = dir.path() / "out.csv";
  const fs::path temporary = dir.path() / ".out.csv.tmp";
  write_text(destination, "old contents");
  write_text(temporary, "new");
  struct ::stat before {};
  ASSERT_EQ(::stat(temporary.c_str(), &before), 0);
  ASSERT_TRUE(finish_export(temporary, destination));
  struct ::stat after {};
  ASSERT_EQ(::stat(destination.c_str(), &after), 0);
  // The destination has the temporary file's inode, so publishing renamed the file rather than
  // copying it.
  EXPECT_EQ(after.st_ino, before.st_ino);  // the temporary file itself, not a copy
  EXPECT_EQ(read_text(destination), "new");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.csv"});

  // A temporary file that is gone leaves the destination alone.
  EXPECT_EQ(finish_export(temporary, destination),
            std::unexpected(errno_text(std::errc::no_such_file_or_directory)));
  EXPECT_EQ(read_text(destination), "new");
}

TEST(InterchangeExport, DiscardingAnExportRemovesItsTemporaryFile) {
  TempDir dir;
  const fs::path temporary = dir.path() / ".x.tmp";
  write_text(temporary, "x");
  // Only an ExportWritten outcome owns a temporary file; an error and an ImportRead, even one
  // whose source is that path, leave it in place.
  discard_interchange_outcome(std::string("failed"));
  discard_interchange_outcome(ImportRead{{}, temporary});
  EXPECT_TRUE(fs::exists(temporary));
  discard_interchange_outcome(ExportWritten{temporary, dir.path() / "x"});
  EXPECT_FALSE(fs::exists(temporary));
  remove_temporary_file(temporary);  // already gone: ignored
}

TEST(InterchangeImport, FilesThatCannotBeImportedAreRefusedBeforeReading) {
  TempDir dir;
  const fs::path big = dir.path() / "big.csv";
  {
    std::ofstream(big).put('a');
    fs::resize_file(big, 65ull << 20);  // sparse: nothing is written to disk
  }
  const fs::path limit = dir.path() / "limit.csv";
  {
    std::ofstream(limit).put('a');
    fs::resize_file(limit, 64ull << 20);
  }
  fs::create_directory(dir.path() / "folder.csv");
  write_text(dir.path() / "latin1.csv", "caf\xe9\n");
  // 16384 commas put "x" in column index 16384, one past the 16384-column grid, which the error
  // names XFE1.
  write_text(dir.path() / "wide.csv", std::string(16384, ',') + "x\n");
  write_text(dir.path() / "bad.xlsx", "not a zip");
  write_text(dir.path() / "bad.ods", "not a zip");

  struct Case {
    const char* file;
    InterchangeFormat format;
    std::string error;
  };
  // The cases cover a missing file, a folder, a file over the size limit in two formats, text that
  // is not UTF-8, a row too wide for the grid, and two device files, each refused before anything
  // is read.
  const std::vector<Case> cases = {
      {"missing.csv", InterchangeFormat::Csv,
       "cannot inspect missing.csv: " + errno_text(std::errc::no_such_file_or_directory)},
      {"folder.csv", InterchangeFormat::Csv, "the selected path is not a regular file"},
      {"big.csv", InterchangeFormat::Csv, "big.csv is larger than the 64 MiB import limit"},
      {"big.csv", InterchangeFormat::Xlsx, "big.csv is larger than the 64 MiB import limit"},
      {"latin1.csv", InterchangeFormat::Csv, errno_text(std::errc::illegal_byte_sequence)},
      {"wide.csv", InterchangeFormat::Csv,
       "sheet wide, cell XFE1: a cell is outside the supported workbook grid (16384 columns, "
       "1048576 rows)"},
      {"/dev/null", InterchangeFormat::Csv, "the selected path is not a regular file"},
      {"/dev/zero", InterchangeFormat::Ods, "the selected path is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(error_of(run_import_job(dir.path() / c.file, c.format)), c.error);
  }
  // Exactly at the limit passes the size check (and is then read as text).
  EXPECT_TRUE(std::holds_alternative<ImportRead>(run_import_job(limit, InterchangeFormat::Csv)));
  // Content that is not a ZIP archive must give some error; its wording is not fixed here.
  for (const char* file : {"bad.xlsx", "bad.ods"}) {
    const auto format =
        std::string(file).ends_with("xlsx") ? InterchangeFormat::Xlsx : InterchangeFormat::Ods;
    EXPECT_FALSE(error_of(run_import_job(dir.path() / file, format)).empty()) << file;
  }
}

// A path that was a regular file when it was chosen and is a FIFO with no writer when the
// worker opens it: an open without O_NONBLOCK, or a check on the path before the open, would
// block the worker for good.
TEST(InterchangeImport, AFileSwappedForAFifoIsRefusedWithoutWaiting) {
  for (const auto format : {InterchangeFormat::Csv, InterchangeFormat::Xlsx}) {
    TempDir dir;
    const fs::path source = dir.path() / "data.csv";
    write_text(source, "a,b\n");
    ASSERT_TRUE(fs::is_regular_file(source));
    // The same path turns into a FIFO that no process writes to, as if the file was replaced after
    // it was chosen.
    fs::remove(source);
    ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);

    // Runs on another thread so an import that blocks can be detected instead of stalling the
    // test.
    auto outcome = std::async(std::launch::async, [&] { return run_import_job(source, format); });
    if (outcome.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
      // Release the blocked worker before failing, so the test ends.
      const int writer = ::open(source.c_str(), O_RDWR | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      FAIL() << "the import waited on a FIFO";
    }
    EXPECT_EQ(error_of(outcome.get()), "the selected path is not a regular file");
  }
}

TEST(InterchangeImport, CsvSheetIsNamedAfterTheFile) {
  TempDir dir;
  const fs::path source = dir.path() / "Budget 2024.csv";
  // Row 0 holds "a", an empty field and "12%", row 1 is blank and row 2 holds "x", so 3 cells
  // count and empty fields do not.
  write_text(source, "a,,12%\n\nx\n");
  const InterchangeOutcome outcome = run_import_job(source, InterchangeFormat::Csv);
  const auto* read = std::get_if<ImportRead>(&outcome);
  ASSERT_NE(read, nullptr) << error_of(outcome);
  ASSERT_EQ(read->snapshots.size(), 1u);
  EXPECT_EQ(read->snapshots[0].name, "Budget 2024");
  EXPECT_EQ(read->snapshots[0].cell_count(), 3u);
  // The text stays "12%" at this stage; it is only read as a typed input later, when the import is
  // planned.
  EXPECT_EQ(read->snapshots[0].at(0, 2)->text, "12%");
}

}  // namespace
}  // namespace quillo::testing
