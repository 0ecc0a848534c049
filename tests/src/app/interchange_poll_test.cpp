/*
 * Tests how the app routes what interchange workers and file choosers send back while it polls.
 * The Interchange fixture hands the app, through the test seam, the receiving end of a one-shot
 * channel under a given running generation. It then sends a result and polls. The tests inspect
 * the status line, sheet names, staged result, operation outcome and temporary files. A result is
 * applied at once when no operation awaits it. When one does, the result is staged and only
 * published on confirm. It is dropped, along with its temporary file, when stale, cancelled,
 * replaced by a newer staged result or left behind when the app is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "app_test_seam.h"
#include "doc/doc_cells.h"
#include "interchange/worker/interchange_job.h"
#include "poll_fixture.h"
#include "runtime/base/one_shot.h"
#include "runtime/ui/portal.h"

namespace quillo {
namespace {

namespace ops = zarn::ui::operation;

// A 2x2 grid with two filled cells, so each imported grid counts as 2 cells in the status line
// (two grids give 4).
ImportedGrid grid(std::string name) {
  return ImportedGrid(
      std::move(name), 2, 2,
      {{0, 0, GridCell{"Rent", std::nullopt, 0, 0}}, {1, 1, GridCell{"12%", std::nullopt, 0, 0}}});
}

// A ready workbook whose interchange job in flight is answered by the test.
struct Interchange : testing::PollFixture {
  // One poll here brings the app to a ready state before any test step.
  Interchange() {
    app.set_screenshot_only(true);  // a ready workbook without touching the data directory
    poll();
  }

  // Registers the receiver as the job in flight under generation and returns the sender.
  // Destroying that sender without sending is how a lost worker is simulated.
  zarn::base::OneShotSender<InterchangeResult> running(std::uint64_t generation) {
    auto channel = zarn::base::one_shot_channel<InterchangeResult>();
    QuilloAppTestSeam::interchange(app).await(std::move(channel.receiver), generation);
    return std::move(channel.sender);
  }

  // The running generation and the result's own generation are passed separately, so a result can
  // be delivered to a job of another generation to test stale answers.
  void deliver(std::uint64_t running_generation, InterchangeResult result) {
    auto sender = running(running_generation);
    ASSERT_TRUE(std::move(sender).send(std::move(result)).has_value());
    poll();
  }

  // Marks an operation as awaiting; while it waits, results are staged instead of applied.
  void await(ops::OperationId id) { QuilloAppTestSeam::operations(app).await(id); }
};

// Only the file name of this path, "Budget 2024.csv", appears in the status message.
InterchangeResult imported(std::uint64_t generation, std::vector<ImportedGrid> grids) {
  return {InterchangeDirection::Import, InterchangeFormat::Csv, generation,
          ImportRead{std::move(grids), "/tmp/in/Budget 2024.csv"}};
}

// The second grid's whitespace-only name yields a sheet called "Imported". Two grids of 2 cells
// each give 4. The last added sheet becomes active and the widget's title shows the refresh ran.
TEST(ImportedSheets, AddOneSheetPerGridAndActivateTheLast) {
  Interchange f;
  const auto sheets_before = f.sheet_names().size();
  const std::vector<ImportedGrid> grids = {grid("First"), grid("  ")};
  const auto cells = f.app.apply_imported_sheets(f.doc(), grids);
  ASSERT_TRUE(cells.has_value()) << cells.error();
  EXPECT_EQ(*cells, 4u);
  const auto names = f.sheet_names();
  ASSERT_EQ(names.size(), sheets_before + 2);
  EXPECT_EQ(names[sheets_before], "First");
  EXPECT_EQ(names.back(), "Imported");
  EXPECT_EQ(f.app.projection().active_sheet(), names.size() - 1);
  EXPECT_EQ(f.widget().active_sheet_title(), "Imported");  // the view was refreshed
  EXPECT_EQ(doc_read_cell_input(f.doc(), sheets_before, 0, 0), "Rent");
}

// Running generation 3 meets a result of generation 3 with nothing awaited, so it is applied
// during the poll and the job and its receiver are cleared.
TEST(InterchangeRouting, AResultIsAppliedAtOnceWhenNothingAwaitsIt) {
  Interchange f;
  f.deliver(3, imported(3, {grid("Budget 2024")}));
  EXPECT_EQ(f.app.status_line().message(), "Imported 2 cells from .csv Budget 2024.csv");
  EXPECT_EQ(f.sheet_names().back(), "Budget 2024");
  EXPECT_FALSE(f.app.interchange().running_job().has_value());
  EXPECT_FALSE(f.app.interchange().has_receiver());
}

// Counts are summed over both grids, e.g. values 1+1 = 2 and texts 2+3 = 5. A count of 1 takes the
// singular wording, and a zero count drops its clause. The values clause comes before the text
// clause.
TEST(InterchangeRouting, TheStatusCountsFormulasKeptAsValuesAndAsText) {
  const struct {
    std::uint64_t values[2];
    std::uint64_t texts[2];
    const char* tail;
  } cases[] = {
      {{2, 1}, {0, 0}, "; 3 formulas were kept as their values"},
      {{0, 1}, {0, 0}, "; 1 formula was kept as its value"},
      {{0, 0}, {1, 0}, "; 1 formula without a saved value was kept as text"},
      {{1, 1}, {2, 3},
       "; 2 formulas were kept as their values; 5 formulas without a saved value were kept as "
       "text"},
      {{0, 0}, {0, 0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    Interchange f;
    ImportedGrid first = grid("Loan");
    first.formulas_kept_as_values = c.values[0];
    first.formulas_kept_as_text = c.texts[0];
    ImportedGrid second = grid("Data");
    second.formulas_kept_as_values = c.values[1];
    second.formulas_kept_as_text = c.texts[1];
    f.deliver(3, {InterchangeDirection::Import, InterchangeFormat::Ods, 3,
                  ImportRead{{std::move(first), std::move(second)}, "/tmp/in/loan.ods"}});
    EXPECT_EQ(f.app.status_line().message(),
              std::string("Imported 4 cells from .ods loan.ods") + c.tail);
  }
}

// Two ways a result is dropped. Either it carries generation 3 while 4 is running, or it matches
// running generation 3 but 3 was cancelled. Both must delete the temporary file, create no
// destination, leave the status and sheets alone, and clear the running job and cancelled
// generation.
TEST(InterchangeRouting, StaleAndCancelledResultsChangeNothingAndLeaveNoTemporaryFile) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> cancelled;
    std::uint64_t running;
  };
  for (const Case c : {Case{"other generation", std::nullopt, 4}, Case{"cancelled", 3, 3}}) {
    SCOPED_TRACE(c.name);
    Interchange f;
    // The temporary file exists beforehand so its removal by the drop can be observed.
    const auto temporary = f.home.root() / ".out.csv.tmp";
    std::ofstream(temporary) << "a";
    QuilloAppTestSeam::interchange(f.app).cancel_generation(c.cancelled);
    QuilloAppTestSeam::status_line(f.app).show("Ready");
    const auto names = f.sheet_names();
    f.deliver(c.running, {InterchangeDirection::Export, InterchangeFormat::Csv, 3,
                          ExportWritten{temporary, f.home.root() / "out.csv"}});
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_FALSE(std::filesystem::exists(f.home.root() / "out.csv"));
    EXPECT_EQ(f.app.status_line().message(), "Ready");
    EXPECT_FALSE(f.app.interchange().running_job().has_value());
    EXPECT_FALSE(f.app.interchange().cancelled_generation().has_value());
    EXPECT_EQ(f.sheet_names(), names);
  }
}

// With an operation awaiting, the import is staged and the sheets stay as they were. Confirming
// and polling then applies it, empties the staged slot and ends the operation as Succeeded with
// the same id.
TEST(InterchangeRouting, AnAwaitedResultIsStagedUntilConfirmed) {
  Interchange f;
  const ops::OperationId id{1, 2};
  f.await(id);
  const auto names = f.sheet_names();
  f.deliver(5, imported(5, {grid("Budget 2024")}));
  EXPECT_EQ(f.app.status_line().message(), "Spreadsheet import is ready to apply");
  EXPECT_TRUE(std::holds_alternative<StagedImport>(f.app.interchange().staged()));
  EXPECT_EQ(f.sheet_names(), names);

  QuilloAppTestSeam::operations(f.app).confirm(id);
  f.poll();
  EXPECT_EQ(f.app.status_line().message(), "Imported 2 cells from .csv Budget 2024.csv");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(f.app.interchange().staged()));
  ASSERT_TRUE(f.app.operations().outcome().has_value());
  const auto* succeeded = std::get_if<ops::Succeeded>(&*f.app.operations().outcome());
  ASSERT_NE(succeeded, nullptr);
  EXPECT_EQ(succeeded->id, id);
  EXPECT_FALSE(f.app.operations().awaiting());
}

// First case: a string result is a failure. It is shown with the format prefix and reported as
// FailedWith code quillo.io_failed, carrying the same message as the status line.
TEST(InterchangeRouting, AFailedOrLostJobIsReportedToTheAwaitingOperation) {
  {
    Interchange f;
    f.await({7, 7});
    f.deliver(2, {InterchangeDirection::Import, InterchangeFormat::Xlsx, 2,
                  std::string("the selected path is not a regular file")});
    EXPECT_EQ(f.app.status_line().message(),
              "Spreadsheet .xlsx operation failed: the selected path is not a regular file");
    const auto* failed = std::get_if<ops::FailedWith>(&*f.app.operations().outcome());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->code, "quillo.io_failed");
    EXPECT_EQ(failed->message, f.app.status_line().message());
  }
  {
    Interchange f;
    f.await({7, 7});
    { auto gone = f.running(2); }
    f.poll();
    EXPECT_EQ(f.app.status_line().message(), "Spreadsheet worker disconnected");
    EXPECT_FALSE(f.app.interchange().running_job().has_value());
    EXPECT_TRUE(std::holds_alternative<ops::FailedWith>(*f.app.operations().outcome()));
  }
}

// Each chooser answer closes the chooser and ends the awaiting operation. A cancel leaves the
// status at "Ready" and ends with CancelledWith, while disconnection and failure end with
// FailedWith and their own codes.
TEST(InterchangeRouting, ChooserAnswersEndTheAwaitedOperation) {
  using namespace zarn::ui::portal;
  struct Case {
    const char* name;
    std::optional<PickAnswer> answer;  // none: the chooser went away
    std::string status;
    std::string code;  // empty: cancelled
  };
  const Case cases[] = {
      {"disconnected", std::nullopt, "File chooser disconnected before returning a selection",
       "quillo.portal_disconnected"},
      {"failed", PickAnswer{Failed{"no portal"}}, "File chooser unavailable: no portal",
       "quillo.portal_failed"},
      {"cancelled", PickAnswer{Cancelled{}}, "Ready", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Interchange f;
    QuilloAppTestSeam::status_line(f.app).show("Ready");
    f.await({9, 9});
    auto channel = zarn::base::one_shot_channel<PickAnswer>();
    QuilloAppTestSeam::interchange(f.app).await_chooser(
        ChooserRequest{InterchangeDirection::Import, InterchangeFormat::Csv,
                       PickReceiver(std::move(channel.receiver))},
        true);
    if (c.answer) {
      ASSERT_TRUE(std::move(channel.sender).send(*c.answer).has_value());
    } else {
      // Moving the sender into a local that is destroyed at the end of this block drops it without
      // an answer.
      auto gone = std::move(channel.sender);
    }
    f.poll();
    EXPECT_FALSE(f.app.interchange().chooser_open());
    EXPECT_EQ(f.app.status_line().message(), c.status);
    EXPECT_FALSE(f.app.operations().awaiting());
    ASSERT_TRUE(f.app.operations().outcome().has_value());
    if (c.code.empty()) {
      EXPECT_TRUE(std::holds_alternative<ops::CancelledWith>(*f.app.operations().outcome()));
    } else {
      const auto* failed = std::get_if<ops::FailedWith>(&*f.app.operations().outcome());
      ASSERT_NE(failed, nullptr);
      EXPECT_EQ(failed->code, c.code);
    }
  }
}

// A chosen two-row, two-column CSV starts an import that adds a sheet named after the file stem
// with 4 cells, as operation generation 1.
TEST(InterchangeRouting, AChosenFileStartsOneJobAndASecondStartIsRefused) {
  Interchange f;
  const auto source = f.home.root() / "data.csv";
  std::ofstream(source) << "a,b\n1,2\n";
  auto channel = zarn::base::one_shot_channel<zarn::ui::portal::PickAnswer>();
  QuilloAppTestSeam::interchange(f.app).await_chooser(
      ChooserRequest{InterchangeDirection::Import, InterchangeFormat::Csv,
                     zarn::ui::portal::PickReceiver(std::move(channel.receiver))});
  ASSERT_TRUE(std::move(channel.sender).send(zarn::ui::portal::Chosen{source}).has_value());
  // The worker may answer within the frame that started it, so the job is waited for.
  f.poll();
  // Polls until no job is running, bounded at 5000 rounds of at least 1 ms each.
  for (int i = 0; i < 5000 && f.app.interchange().running_job(); ++i) {
    f.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(f.app.interchange().operation_generation(), 1u);
  EXPECT_EQ(f.app.status_line().message(), "Imported 4 cells from .csv data.csv");
  EXPECT_EQ(f.sheet_names().back(), "data");

  // Nothing is polled between the two starts, so the first job is still in flight.
  ASSERT_TRUE(f.app
                  .start_interchange_job(f.doc(), InterchangeDirection::Import,
                                         InterchangeFormat::Csv, source)
                  .has_value());
  EXPECT_EQ(f.app.status_line().message(), "Importing .csv…");
  EXPECT_EQ(f.app.interchange().running_job(), 2u);
  const auto refused = f.app.start_interchange_job(f.doc(), InterchangeDirection::Import,
                                                   InterchangeFormat::Csv, source);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "a spreadsheet import or export is already in progress");
  for (int i = 0; i < 5000 && f.app.interchange().running_job(); ++i) {
    f.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(f.app.status_line().message(), "Imported 4 cells from .csv data.csv");
}

// The first export is staged. The second replaces it and deletes the older temporary file. The
// destination only appears at confirm, holding the newer file's content, with that temporary file
// gone and the operation Succeeded.
TEST(InterchangeRouting, AStagedExportIsPublishedOnlyByItsCommit) {
  Interchange f;
  const ops::OperationId id{6, 6};
  const auto destination = f.home.root() / "out.csv";
  const auto older = f.home.root() / ".out.csv.zarn-export-1-a.tmp";
  const auto newer = f.home.root() / ".out.csv.zarn-export-2-b.tmp";
  std::ofstream(older) << "old";
  std::ofstream(newer) << "new";
  f.await(id);
  f.deliver(1, {InterchangeDirection::Export, InterchangeFormat::Csv, 1,
                ExportWritten{older, destination}});
  EXPECT_EQ(f.app.status_line().message(), "Spreadsheet export is ready to save");
  // A second result replaces the staged one, whose temporary file goes with it.
  f.deliver(2, {InterchangeDirection::Export, InterchangeFormat::Csv, 2,
                ExportWritten{newer, destination}});
  EXPECT_FALSE(std::filesystem::exists(older));
  EXPECT_TRUE(std::filesystem::exists(newer));
  EXPECT_FALSE(std::filesystem::exists(destination));

  QuilloAppTestSeam::operations(f.app).confirm(id);
  f.poll();
  EXPECT_EQ(f.app.status_line().message(), "Exported .csv to out.csv");
  EXPECT_FALSE(std::filesystem::exists(newer));
  std::string written;
  std::ifstream(destination) >> written;
  EXPECT_EQ(written, "new");
  EXPECT_TRUE(std::holds_alternative<ops::Succeeded>(*f.app.operations().outcome()));
}

// The program ends while one export waits for the user's confirmation and another is still
// being written: neither leaves its hidden temporary file beside the destination.
TEST(InterchangeRouting, NothingOfAnExportOutlivesTheApplication) {
  // Built without the fixture so the app lives in a unique_ptr and can be destroyed in the middle
  // of the test.
  testing::ScopedDataHome home;
  zarn::ui::state::State state{
      zarn::ui::state::own_document(std::make_unique<zarn::crdt::Document>())};
  const auto destination = home.root() / "out.csv";
  const auto staged = home.root() / ".out.csv.zarn-export-1-a.tmp";
  const auto running = home.root() / ".out.csv.zarn-export-2-b.tmp";
  std::ofstream(staged) << "staged";
  std::ofstream(running) << "running";
  std::thread worker;
  {
    auto app = std::make_unique<QuilloApp>();
    app->set_screenshot_only(true);
    // Polls through the Widget base, as the app would be driven, to bring it to a ready state.
    static_cast<zarn::ui::widget::Widget&>(*app).poll_background_work(state);
    QuilloAppTestSeam::operations(*app).await(ops::OperationId{6, 6});
    auto first = zarn::base::one_shot_channel<InterchangeResult>();
    QuilloAppTestSeam::interchange(*app).await(std::move(first.receiver), 1);
    ASSERT_TRUE(std::move(first.sender)
                    .send({InterchangeDirection::Export, InterchangeFormat::Csv, 1,
                           ExportWritten{staged, destination}})
                    .has_value());
    static_cast<zarn::ui::widget::Widget&>(*app).poll_background_work(state);
    ASSERT_EQ(app->status_line().message(), "Spreadsheet export is ready to save");

    // A worker that answers a moment after the program began to end; had nobody waited, the
    // process would have ended with its file still there.
    auto second = zarn::base::one_shot_channel<InterchangeResult>();
    QuilloAppTestSeam::interchange(*app).await(std::move(second.receiver), 2);
    // The worker sends 200 ms later and ignores a failed send, since the receiver may be gone.
    // Because the running file must already be absent right after reset, destroying the app has to
    // deal with this late answer.
    worker = std::thread([sender = std::move(second.sender), &running, &destination]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      (void)std::move(sender).send({InterchangeDirection::Export, InterchangeFormat::Csv, 2,
                                    ExportWritten{running, destination}});
    });
    app.reset();
    EXPECT_FALSE(std::filesystem::exists(staged));
    EXPECT_FALSE(std::filesystem::exists(running));
  }
  // Joined after the app's scope so the thread has finished before the destination is checked.
  worker.join();
  EXPECT_FALSE(std::filesystem::exists(destination));
}

// Cancelling generation 4 after its export was staged makes the confirm drop it. The temporary
// file goes, no destination is written, the staged slot and cancelled generation are cleared, and
// the status keeps the staging message.
TEST(InterchangeRouting, AStagedExportOfACancelledGenerationIsDroppedAtTheCommit) {
  Interchange f;
  const ops::OperationId id{8, 8};
  const auto destination = f.home.root() / "out.csv";
  const auto temporary = f.home.root() / ".out.csv.zarn-export-4-c.tmp";
  std::ofstream(temporary) << "x";
  f.await(id);
  f.deliver(4, {InterchangeDirection::Export, InterchangeFormat::Csv, 4,
                ExportWritten{temporary, destination}});
  ASSERT_TRUE(std::holds_alternative<StagedExport>(f.app.interchange().staged()));
  QuilloAppTestSeam::interchange(f.app).cancel_generation(4);
  QuilloAppTestSeam::operations(f.app).confirm(id);
  f.poll();
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_FALSE(std::filesystem::exists(destination));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(f.app.interchange().staged()));
  EXPECT_FALSE(f.app.interchange().cancelled_generation().has_value());
  EXPECT_EQ(f.app.status_line().message(), "Spreadsheet export is ready to save");
}

}  // namespace
}  // namespace quillo
