/*
 * Checks the path from a user operation to a background spreadsheet job and back. Operations are
 * mapped to direction, format and optional path. start_interchange_job then keeps one job at a
 * time in InterchangeJobState: it raises a generation counter, records the running job and holds a
 * receiver that a frame-style poll (wait_for) drains. Other tests cover which sheets an export
 * carries, a worker whose receiver is already gone, and file chooser requests that go through a
 * global chooser installed by the test and cleared at its end.
 */
#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "interchange/worker/interchange_chooser.h"
#include "interchange/worker/interchange_start.h"
#include "interchange/worker/interchange_worker.h"
#include "oracle.h"
#include "runtime/crdt/document.h"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;
namespace portal = zarn::ui::portal;

// Polls as the frame loop would until the worker's message or a disconnection arrives.
zarn::base::Received<InterchangeResult> wait_for(InterchangeReceiver& receiver) {
  // 2000 polls of 5 ms give about ten seconds before the loop gives up and returns Waiting, so a
  // stuck worker fails the test instead of hanging it.
  for (int i = 0; i < 2000; ++i) {
    auto received = receiver.try_receive();
    // Returns on a message or a disconnection; the tests expect index 2, the InterchangeResult
    // alternative.
    if (!std::holds_alternative<zarn::base::Waiting>(received)) return received;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return zarn::base::Waiting{};
}

// Alpha's A1 holds the number 1 and Beta's A1 holds "=2+3"; the document is committed before it is
// handed out.
zarn::crdt::Document workbook() {
  zarn::crdt::Document doc;
  doc_append_sheet(doc, "Alpha", "11111111-1111-4111-8111-111111111111");
  doc_append_sheet(doc, "Beta", "22222222-2222-4222-8222-222222222222");
  doc_write_cell_input(doc, 0, 0, 0, "1");
  doc_write_cell_input(doc, 1, 0, 0, "=2+3");
  doc.commit();
  return doc;
}

// Only the variants built with a path carry one, and an operation that is not an import or export
// maps to no request at all.
TEST(InterchangeOperations, ImportAndExportVariantsMapOntoJobs) {
  using D = InterchangeDirection;
  using F = InterchangeFormat;
  const std::vector<std::pair<QuilloOperation, InterchangeRequest>> cases = {
      {QuilloOperation::ImportCsv{"/a.csv"}, {D::Import, F::Csv, "/a.csv"}},
      {QuilloOperation::ImportXlsx{}, {D::Import, F::Xlsx, std::nullopt}},
      {QuilloOperation::ImportOds{}, {D::Import, F::Ods, std::nullopt}},
      {QuilloOperation::ExportCsv{}, {D::Export, F::Csv, std::nullopt}},
      {QuilloOperation::ExportXlsx{"b.xlsx"}, {D::Export, F::Xlsx, "b.xlsx"}},
      {QuilloOperation::ExportOds{}, {D::Export, F::Ods, std::nullopt}},
  };
  for (const auto& [operation, expected] : cases) {
    EXPECT_EQ(interchange_request(operation), expected) << operation.variant_name();
  }
  EXPECT_EQ(interchange_request(QuilloOperation::ToggleFormulaView{}), std::nullopt);
  // The extension comes back without a leading dot.
  EXPECT_EQ(interchange_extension(F::Xlsx), "xlsx");
}

TEST(InterchangeWorker, AnExportNobodyWaitsForLeavesNoTemporaryFile) {
  // The receiver is destroyed in its own scope before the job runs, so the worker has nobody to
  // send its written file to and must remove the temporary file itself.
  TempDir dir;
  auto channel = zarn::base::one_shot_channel<InterchangeResult>();
  { auto gone = std::move(channel.receiver); }
  SheetContents sheet;
  sheet.raw_inputs.insert_or_assign(CellCoord{0, 0}, "1");
  run_interchange_job(InterchangeJob{std::move(channel.sender),
                                     dir.path() / "out.csv",
                                     {sheet},
                                     3,
                                     InterchangeDirection::Export,
                                     InterchangeFormat::Csv});
  // The directory stays empty: there is neither a destination nor a temporary file.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(InterchangeStart, RunsOneJobAtATimeOnTheWorker) {
  TempDir dir;
  auto doc = workbook();
  InterchangeJobState state;
  // Starting from 41 shows that a start raises the counter by one and uses the new value, 42, as
  // the job's generation.
  state.operation_generation = 41;

  auto started =
      start_interchange_job(state, doc, InterchangeDirection::Export, InterchangeFormat::Csv,
                            dir.path() / "beta.csv", 1, Currency::USD);
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(*started, "Exporting .csv…");
  EXPECT_EQ(state.operation_generation, 42u);
  EXPECT_EQ(state.running_job, std::optional<std::uint64_t>(42));
  ASSERT_TRUE(state.receiver);

  // Refused while the job runs or its result has not been taken; no generation is drawn.
  EXPECT_EQ(start_interchange_job(state, doc, InterchangeDirection::Import, InterchangeFormat::Ods,
                                  dir.path() / "x.ods", 0, Currency::USD),
            std::unexpected(std::string("a spreadsheet import or export is already in progress")));
  EXPECT_EQ(state.operation_generation, 42u);

  auto received = wait_for(*state.receiver);
  // Index 2 is the delivered result; anything else means a timeout or a disconnection.
  ASSERT_EQ(received.index(), 2u);
  InterchangeResult& result = std::get<2>(received);
  EXPECT_EQ(result.generation, 42u);
  EXPECT_EQ(result.direction, InterchangeDirection::Export);
  EXPECT_EQ(result.format, InterchangeFormat::Csv);
  auto* written = std::get_if<ExportWritten>(&result.outcome);
  ASSERT_NE(written, nullptr);
  // Only the active sheet, recalculated.
  ASSERT_TRUE(finish_export(written->temporary, written->destination));
  std::ifstream in(dir.path() / "beta.csv");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "5\n");

  // Dropping the receiver and the running job, as the caller does once it has the result, is what
  // allows the next start, which draws generation 43.
  state.receiver.reset();
  state.running_job.reset();
  started = start_interchange_job(state, doc, InterchangeDirection::Import, InterchangeFormat::Csv,
                                  dir.path() / "beta.csv", 0, Currency::USD);
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(*started, "Importing .csv…");
  received = wait_for(*state.receiver);
  ASSERT_EQ(received.index(), 2u);
  EXPECT_EQ(std::get<2>(received).generation, 43u);
  ASSERT_TRUE(std::holds_alternative<ImportRead>(std::get<2>(received).outcome));
  // A CSV import names its one sheet after the file name without its extension, "beta".
  EXPECT_EQ(std::get<ImportRead>(std::get<2>(received).outcome).snapshots[0].name, "beta");
}

TEST(InterchangeStart, ExhaustedGenerationIsRefused) {
  auto doc = workbook();
  InterchangeJobState state;
  // At the largest value no generation can be drawn, so the start is refused before a job,
  // receiver or running marker is set up.
  state.operation_generation = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(start_interchange_job(state, doc, InterchangeDirection::Import, InterchangeFormat::Csv,
                                  "a.csv", 0, Currency::USD),
            std::unexpected(
                std::string("spreadsheet operation generation is exhausted; restart Quillo")));
  EXPECT_FALSE(state.receiver);
  EXPECT_FALSE(state.running_job);
}

// CSV takes only the sheet at the active index; XLSX and ODS take every sheet whatever the active
// index is; an import carries no sheets.
TEST(InterchangeStart, ExportsCarryTheActiveSheetForCsvAndEverySheetOtherwise) {
  auto doc = workbook();
  using D = InterchangeDirection;
  using F = InterchangeFormat;
  auto names = [&](D direction, F format, std::size_t active) {
    std::vector<std::string> out;
    for (const auto& sheet : interchange_job_sheets(doc, direction, format, active, Currency::USD))
      out.push_back(sheet.name);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(D::Export, F::Csv, 1), Names{"Beta"});
  EXPECT_EQ(names(D::Export, F::Csv, 2), Names{});  // no such sheet: the worker refuses
  EXPECT_EQ(names(D::Export, F::Xlsx, 1), (Names{"Alpha", "Beta"}));
  EXPECT_EQ(names(D::Export, F::Ods, 0), (Names{"Alpha", "Beta"}));
  EXPECT_EQ(names(D::Import, F::Ods, 0), Names{});
}

TEST(InterchangeChooser, RequestsCarryTheFormatsFilterAndTexts) {
  struct Case {
    InterchangeFormat format;
    portal::FileFilter filter;
  };
  // For each format, an open request offers that format's filter followed by all files, while a
  // save request offers only the format's filter.
  for (const Case& c :
       {Case{InterchangeFormat::Csv, portal::FileFilter("CSV").glob("*.csv")},
        Case{InterchangeFormat::Xlsx, portal::FileFilter("Excel workbook").glob("*.xlsx")},
        Case{InterchangeFormat::Ods, portal::FileFilter("Calc spreadsheet").glob("*.ods")}}) {
    EXPECT_EQ(file_filters(c.format), c.filter);
    const auto import = import_pick_request(c.format);
    EXPECT_EQ(import.mode, portal::PickMode::Open);
    EXPECT_EQ(import.filters, (std::vector{c.filter, portal::FileFilter::all_files()}));
    const auto save = export_pick_request(c.format, "Q1");
    EXPECT_EQ(save.mode, portal::PickMode::Save);
    EXPECT_EQ(save.filters, std::vector{c.filter});
  }
  const auto import = import_pick_request(InterchangeFormat::Csv);
  EXPECT_EQ(import.title, "Import spreadsheet");
  EXPECT_EQ(import.accept_label, "Import");
  EXPECT_EQ(import.thread_name, "quillo-portal-import");
  EXPECT_EQ(import.suggested_name, std::nullopt);
  // With no name given, a save suggests "Sheet" plus the format's extension; an open request
  // suggests nothing.
  const auto save = export_pick_request(InterchangeFormat::Ods, std::nullopt);
  EXPECT_EQ(save.title, "Export spreadsheet");
  EXPECT_EQ(save.accept_label, "Export");
  EXPECT_EQ(save.thread_name, "quillo-portal-export");
  EXPECT_EQ(save.suggested_name, std::optional<std::string>("Sheet.ods"));
  EXPECT_EQ(export_pick_request(InterchangeFormat::Xlsx, "Budget").suggested_name,
            std::optional<std::string>("Budget.xlsx"));
}

// Answers every request with a path named after its suggestion.
class ScriptedChooser final : public portal::FileChooser {
 public:
  // Answers at once, so "Data.xlsx" becomes "/chosen/Data.xlsx" and a request with no suggestion
  // becomes "/chosen/file".
  portal::PickAnswer pick(const portal::PickRequest& request) override {
    return portal::Chosen{"/chosen/" + request.suggested_name.value_or("file")};
  }
};

TEST(InterchangeChooser, ASecondRequestWhileOneIsOpenIsIgnored) {
  auto chooser = std::make_shared<ScriptedChooser>();
  // Installs the scripted chooser globally; it is cleared at the end of the test so it does not
  // reach later tests.
  portal::set_file_chooser(chooser);
  std::optional<ChooserRequest> slot;
  EXPECT_EQ(
      open_interchange_chooser(slot, InterchangeDirection::Export, InterchangeFormat::Xlsx, "Data"),
      std::optional<std::string>("Choose where to save…"));
  // A second open while the slot is filled returns no status and leaves the first export request
  // in the slot.
  EXPECT_EQ(open_interchange_chooser(slot, InterchangeDirection::Import, InterchangeFormat::Csv,
                                     std::nullopt),
            std::nullopt);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->direction, InterchangeDirection::Export);
  EXPECT_EQ(slot->format, InterchangeFormat::Xlsx);
  portal::Received answer = portal::Waiting{};
  // Polls for about ten seconds at most, as wait_for does, for the chooser's answer.
  for (int i = 0; i < 2000 && std::holds_alternative<portal::Waiting>(answer); ++i) {
    answer = slot->receiver.try_receive();
    if (std::holds_alternative<portal::Waiting>(answer))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(std::holds_alternative<portal::PickAnswer>(answer));
  const auto& pick = std::get<portal::PickAnswer>(answer);
  ASSERT_TRUE(std::holds_alternative<portal::Chosen>(pick));
  // The suggested "Data" got the ".xlsx" extension before it reached the chooser.
  EXPECT_EQ(std::get<portal::Chosen>(pick).path, fs::path("/chosen/Data.xlsx"));

  slot.reset();  // the poll drops the request once it has an answer
  EXPECT_EQ(open_interchange_chooser(slot, InterchangeDirection::Import, InterchangeFormat::Ods,
                                     std::nullopt),
            std::optional<std::string>("Choose a .ods file to import…"));
  portal::set_file_chooser(nullptr);
}

}  // namespace
}  // namespace quillo::testing
