/*
 * Tests the application's background loading and saving of the workbook file, driven frame by
 * frame through PollFixture's poll and settle. A load worker reads the saved file and the UI
 * merges it into the running document; afterwards an edit starts a save job tagged with a rising
 * generation, and a result counts only if it matches the pending job. A failure sets a failure
 * stamp and is retried after a wait measured on a ManualClock. A file that cannot be read or
 * merged is moved aside, and while it cannot be moved, saves stay blocked. Worker results,
 * failures, environment, memory limits and file locks are staged through QuilloAppTestSeam,
 * one-shot channels and helpers.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>

#include <fmt/format.h>

#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "allocation_failure.h"
#include "app_test_seam.h"
#include "doc/doc_cells.h"
#include "grid/grid_editor.h"
#include "persist/persistence_workers.h"
#include "persist/workbook_file_merge.h"
#include "poll_fixture.h"
#include "runtime/base/one_shot.h"
#include "runtime/ui/clock.h"

namespace quillo {
namespace {

// A saved workbook of one sheet "Budget" with 7 in B3.
zarn::crdt::Document saved_budget() {
  zarn::crdt::Document saved;
  TypedDispatchState dispatch;
  dispatch_quillo_action(dispatch, saved, new_add_sheet_action("Budget"));
  doc_write_cell_input(saved, 0, 1, 2, "7");
  // Committed so the heads compared in the tests include the sheet and the cell.
  saved.commit();
  return saved;
}

using testing::PollFixture;

// A file that cannot be opened leaves the stream failed, so the result is an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// directory_iterator throws if the folder is missing, so callers check only after the workbook
// folder exists.
bool has_unreadable_copy(const std::filesystem::path& workbook) {
  for (const auto& entry : std::filesystem::directory_iterator(workbook.parent_path())) {
    if (entry.path().filename().string().starts_with("workbook.automerge.unreadable-")) {
      return true;
    }
  }
  return false;
}

// Sets an environment variable for its lifetime and restores the previous value afterwards.
class ScopedEnv {
 public:
  // The old value is copied into a string because the pointer from getenv may not survive the
  // setenv below.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Kept as a pointer, not copied, so the name must outlive the object; string literals do here.
  const char* name_;
  std::optional<std::string> previous_;
};

// A saved workbook written under the running document's own actor: while the running document
// holds an uncommitted edit and no history, merging it repeats that actor's first change.
void write_unmergeable_workbook(PollFixture& f) {
  // Built under the running document's actor rather than a fresh one.
  zarn::crdt::Document saved(f.doc().actor());
  TypedDispatchState dispatch;
  dispatch_quillo_action(dispatch, saved, new_add_sheet_action("Budget"));
  saved.commit();
  f.write_saved_workbook(saved);
  // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on after a
  // failure.
  ASSERT_TRUE(f.doc().put(zarn::crdt::ObjId::root(), "pending", std::string("edit")).has_value());
  ASSERT_TRUE(f.doc().heads().empty());
}

// The status line's text in the tree that assistive tools read.
std::string status_read_aloud(QuilloApp& app) {
  // Only the top-level children are searched, and the first with the Status role gives the name.
  const auto tree = static_cast<zarn::ui::widget::Widget&>(app).build_access_tree();
  for (const auto& child : tree.children) {
    if (child.role == zarn::ui::a11y::Role::Status) return child.name;
  }
  ADD_FAILURE() << "no status line in the tree";
  return {};
}

TEST(BackgroundPoll, FirstStartOpensABlankSheetAndWritesNothingUntilTheFirstEdit) {
  PollFixture f;
  // The first frame starts the load and shows the loading message.
  f.poll();
  EXPECT_EQ(f.app.status_line().message(), "Loading workbook…");
  // A quick worker may have answered within that first frame.
  EXPECT_TRUE(std::holds_alternative<PendingLoad>(f.app.persistence().pending()) ||
              f.app.persistence().loaded());
  f.settle();
  EXPECT_EQ(f.sheet_names(), std::vector<std::string>{"Sheet1"});
  // The load has ended, and the line a screen reader reads no longer says it goes on.
  EXPECT_EQ(status_read_aloud(f.app), "Ready");
  // Frames with no edit must not create the file.
  for (int i = 0; i < 3; ++i) f.poll();
  EXPECT_FALSE(std::filesystem::exists(f.home.workbook()));

  const std::uint64_t before = f.app.persistence().generation();
  f.app.write_cell_inputs(f.doc(), {{0, 0, "42"}});
  f.poll();
  // The edit's save carries the next generation: each save that starts raises the generation by
  // one.
  const auto* save = std::get_if<PendingSave>(&f.app.persistence().pending());
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->generation, before + 1);
  f.settle();
  EXPECT_TRUE(std::filesystem::exists(f.home.workbook()));
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
  EXPECT_EQ(f.app.persistence().generation(), before + 1);  // exactly one save
}

TEST(BackgroundPoll, ASavedWorkbookIsMergedAndNotRewritten) {
  PollFixture f;
  zarn::crdt::Document saved = saved_budget();
  f.write_saved_workbook(saved);

  // The running document was empty, so after the merge it has exactly the saved heads and nothing
  // is left to save.
  f.settle();
  EXPECT_EQ(f.sheet_names(), std::vector<std::string>{"Budget"});
  EXPECT_EQ(doc_read_cell_input(f.doc(), 0, 1, 2), "7");
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
  f.poll();
  EXPECT_TRUE(std::holds_alternative<PendingIdle>(f.app.persistence().pending()));
}

TEST(BackgroundPoll, AnUnreadableWorkbookIsSetAsideAndABlankWorkbookOpens) {
  PollFixture f;
  std::filesystem::create_directories(f.home.workbook().parent_path());
  // Plain text that does not decode as a document.
  std::ofstream(f.home.workbook()) << "not a workbook";

  f.settle();
  EXPECT_TRUE(f.app.status_line().message().starts_with(
      "Could not load saved workbook: could not decode saved "
      "workbook: "))
      << f.app.status_line().message();
  EXPECT_EQ(f.sheet_names(), std::vector<std::string>{"Sheet1"});
  EXPECT_FALSE(std::filesystem::exists(f.home.workbook()));
  EXPECT_TRUE(has_unreadable_copy(f.home.workbook()));
  // The status names where the file went, so the user can recover it.
  const std::string moved_to = f.home.workbook().string() + ".unreadable-";
  EXPECT_NE(f.app.status_line().message().find("; it was moved to " + moved_to), std::string::npos)
      << f.app.status_line().message();
  f.poll();
  EXPECT_FALSE(std::filesystem::exists(f.home.workbook()));  // not written until edited
}

TEST(BackgroundPoll, ADocumentWithHistoryImportsTheSavedSheetsAndSavesNext) {
  PollFixture f;
  zarn::crdt::Document saved;
  TypedDispatchState dispatch;
  dispatch_quillo_action(dispatch, saved, new_add_sheet_action("Budget"));
  doc_write_cell_input(saved, 0, 0, 0, "Rent");
  saved.commit();
  f.write_saved_workbook(saved);
  dispatch_quillo_action(f.app.dispatch_state(), f.doc(), new_add_sheet_action("Local"));

  // Up to 5000 frames with 1 ms sleeps, about five seconds for the worker thread to answer.
  for (int i = 0; i < 5000 && !f.app.persistence().loaded(); ++i) {
    f.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(f.app.persistence().loaded());
  // The running document's sheet stays first and the saved sheets follow it.
  EXPECT_EQ(f.sheet_names(), (std::vector<std::string>{"Local", "Budget"}));
  EXPECT_EQ(doc_read_cell_input(f.doc(), 1, 0, 0), "Rent");
  // Empty because the running document holds a change the file lacks, so it must be written.
  EXPECT_TRUE(f.app.persistence().saved_heads().empty());
  // The frame that became ready also started the save.
  EXPECT_TRUE(std::holds_alternative<PendingSave>(f.app.persistence().pending()));
  f.settle();
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
}

TEST(BackgroundPoll, ASavedWorkbookPastImportLimitsJoinsADocumentWithHistoryWhole) {
  // Each sheet passes one limit of an import: 65 sheets, 65,537 cells, 8.5 MiB of input. The
  // workbook's own file is never held to those limits, nor set aside when it could be read.
  PollFixture f;
  zarn::crdt::Document saved;
  TypedDispatchState dispatch;
  dispatch_quillo_action(dispatch, saved, new_add_sheet_action("Big"));
  // Rows 0 to 65,536 are 65,537 cells.
  for (std::uint32_t row = 0; row <= 65'536; ++row) doc_write_cell_input(saved, 0, 0, row, "1");
  dispatch_quillo_action(dispatch, saved, new_add_sheet_action("Long"));
  // 272 cells of 32,768 bytes make 8,912,896 bytes, which is 8.5 MiB.
  for (std::uint32_t row = 0; row < 272; ++row) {
    doc_write_cell_input(saved, 1, 0, row, std::string(32'768, 'x'));
  }
  // Big, Long and S2 to S64 make 65 sheets.
  for (int i = 2; i < 65; ++i) {
    dispatch_quillo_action(dispatch, saved, new_add_sheet_action(fmt::format("S{}", i)));
  }
  doc_write_cell_input(saved, 64, 2, 3, "=1+2");
  saved.commit();
  f.write_saved_workbook(saved);
  dispatch_quillo_action(f.app.dispatch_state(), f.doc(), new_add_sheet_action("Local"));

  // Up to 20,000 frames, since this file is far larger than the others.
  for (int i = 0; i < 20000 && !f.app.persistence().loaded(); ++i) {
    f.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(f.app.persistence().loaded());
  EXPECT_EQ(status_read_aloud(f.app), "Ready");
  const auto names = f.sheet_names();
  ASSERT_EQ(names.size(), 66u);
  EXPECT_EQ(names[0], "Local");
  EXPECT_EQ(names[1], "Big");
  EXPECT_EQ(names[65], "S64");
  EXPECT_EQ(doc_read_cell_input(f.doc(), 1, 0, 65'536), "1");
  EXPECT_EQ(doc_read_cell_input(f.doc(), 2, 0, 271), std::string(32'768, 'x'));
  // S64 was at index 64 in the saved file and is at index 65 here, behind Local.
  EXPECT_EQ(doc_read_cell_input(f.doc(), 65, 2, 3), "=1+2");
  EXPECT_FALSE(has_unreadable_copy(f.home.workbook()));
  EXPECT_FALSE(f.app.persistence().save_blocked());
  // The running document is written with them on the frame that became ready.
  EXPECT_TRUE(f.app.persistence().saved_heads().empty());
  f.settle();
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
}

TEST(BackgroundPoll, AWorkbookWhoseLoadCouldNotStartIsNeverOverwritten) {
  // The clock starts one hour past its zero instant, and ScopedClock makes the application read
  // it, so the test decides when retry waits end.
  zarn::ui::clock::ManualClock clock(zarn::ui::clock::Instant{} + std::chrono::hours(1));
  zarn::ui::clock::ScopedClock use_clock(clock);
  PollFixture f;
  zarn::crdt::Document saved = saved_budget();
  f.write_saved_workbook(saved);
  const std::string on_disk = read_file(f.home.workbook());

  int refused = 0;
  // Every start attempt fails and is counted, so no load can begin.
  QuilloAppTestSeam::persistence(f.app).use_load_worker_starter(
      [&](std::filesystem::path, std::uint64_t) -> std::expected<PersistenceReceiver, std::string> {
        ++refused;
        return std::unexpected(
            std::string("could not start workbook load worker: Resource temporarily unavailable"));
      });
  f.poll();
  // A load that cannot start opens a blank workbook at once rather than leaving the application
  // waiting.
  ASSERT_TRUE(f.app.persistence().loaded());
  EXPECT_EQ(f.app.status_line().message(),
            "Could not start workbook load: could not start workbook load worker: Resource "
            "temporarily unavailable; changes will not be saved until the workbook is read");
  EXPECT_EQ(f.sheet_names(), std::vector<std::string>{"Sheet1"});

  // Edits, frames and retry waits go by while the thread still cannot start.
  for (int i = 0; i < 5; ++i) {
    f.app.write_cell_inputs(f.doc(), {{0, static_cast<std::uint32_t>(i), "edit"}});
    f.poll();
    clock.advance(std::chrono::milliseconds(600));
    f.poll();
  }
  EXPECT_GE(refused, 3);
  EXPECT_FALSE(f.app.persistence().has_receiver());
  // Edits were made, yet the file is untouched, since the workbook has not been read.
  EXPECT_EQ(read_file(f.home.workbook()), on_disk);
  EXPECT_TRUE(f.app.status_line().message().ends_with(
      "changes will not be saved until the workbook is read"));

  // Once a load starts and reads the file, its sheets join the edited workbook, which is then
  // saved with both.
  QuilloAppTestSeam::persistence(f.app).use_load_worker_starter(start_workbook_load_worker);
  clock.advance(std::chrono::seconds(1));
  f.poll();
  EXPECT_EQ(f.app.status_line().message(), "Loading workbook…");
  // Waits for the worker to read the file before settling the merge and the save.
  for (int i = 0; i < 5000 && !f.app.persistence().file_read(); ++i) {
    f.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  f.settle();
  EXPECT_NE(status_read_aloud(f.app), "Loading workbook…");
  EXPECT_EQ(f.sheet_names(), (std::vector<std::string>{"Sheet1", "Budget"}));
  // The last edit in the loop went to column 0, row 4, which is A5 of the blank sheet, now kept at
  // index 0.
  EXPECT_EQ(doc_read_cell_input(f.doc(), 0, 0, 4), "edit");
  EXPECT_EQ(doc_read_cell_input(f.doc(), 1, 1, 2), "7");
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
  EXPECT_NE(read_file(f.home.workbook()), on_disk);
  EXPECT_FALSE(has_unreadable_copy(f.home.workbook()));
}

TEST(BackgroundPoll, ScreenshotRunsOpenTheSampleAndNeverSave) {
  PollFixture f;
  // Must be set before the first poll, which then opens the sample instead of starting a load.
  f.app.set_screenshot_only(true);
  f.poll();
  EXPECT_TRUE(f.app.persistence().loaded());
  EXPECT_EQ(f.sheet_names(), (std::vector<std::string>{"Budget", "Sales"}));
  f.app.write_cell_inputs(f.doc(), {{0, 0, "edited"}});
  for (int i = 0; i < 3; ++i) f.poll();
  EXPECT_FALSE(f.app.persistence().has_receiver());
  // Generation 0 shows that no save ever started.
  EXPECT_EQ(f.app.persistence().generation(), 0u);
  EXPECT_FALSE(std::filesystem::exists(f.home.workbook()));
}

// A ready workbook with a hand-made job in flight whose result the test sends.
struct InjectedResult : PollFixture {
  // Starts with no channel; expect() gives it one.
  zarn::base::OneShotSender<PersistenceResult> sender{nullptr};

  // Settled first, so the real load has ended before any result is injected.
  InjectedResult() { settle(); }

  // Hands the receiver and its pending job to the persistence part; whatever the test sends
  // arrives at the next poll_persistence_workers.
  void expect(PendingPersistence pending) {
    auto channel = zarn::base::one_shot_channel<PersistenceResult>();
    sender = std::move(channel.sender);
    QuilloAppTestSeam::persistence(app).await(std::move(channel.receiver), std::move(pending));
  }
};

TEST(BackgroundPoll, ResultsOfAnotherJobAreDropped) {
  // A default-valued change hash, different from the heads of any real save.
  const Heads other_heads = {zarn::crdt::ChangeHash{}};
  struct Case {
    const char* name;
    PendingPersistence pending;
    PersistenceResult result;
    std::string status;
    bool stamped;
  };
  // Only a result from an older generation stamps a failure and asks for a retry; results with
  // other heads or of another kind are dropped quietly, and with nothing pending the status stays
  // as it was.
  Case cases[] = {
      {"older generation", PendingSave{5, {}},
       PersistenceResult{PersistenceResult::Saved{{}, {}, 4}},
       "Discarded a stale workbook persistence result; changes will be retried", true},
      {"other heads", PendingSave{5, {}},
       PersistenceResult{PersistenceResult::Saved{other_heads, {}, 5}},
       "Discarded a stale workbook persistence result", false},
      {"other kind", PendingSave{5, {}},
       PersistenceResult{PersistenceResult::Loaded{NoWorkbookFile{}, 5}},
       "Discarded a stale workbook persistence result", false},
      {"nothing pending", PendingIdle{}, PersistenceResult{PersistenceResult::Saved{{}, {}, 5}},
       "Ready", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    InjectedResult f;
    // An unsaved edit first, so a result that counted would change the saved heads.
    f.app.write_cell_inputs(f.doc(), {{0, 0, "1"}});
    // A known status, to see whether handling the result replaces it.
    QuilloAppTestSeam::status_line(f.app).show("Ready");
    const Heads saved_before = f.app.persistence().saved_heads();
    f.expect(c.pending);
    ASSERT_TRUE(std::move(f.sender).send(std::move(c.result)).has_value());
    f.app.poll_persistence_workers(f.doc());
    EXPECT_EQ(f.app.status_line().message(), c.status);
    EXPECT_EQ(f.app.persistence().failure_stamp().has_value(), c.stamped);
    EXPECT_EQ(f.app.persistence().saved_heads(), saved_before);
    EXPECT_TRUE(std::holds_alternative<PendingIdle>(f.app.persistence().pending()));
    EXPECT_FALSE(f.app.persistence().has_receiver());
  }
}

TEST(BackgroundPoll, DisconnectedWorkersAreReportedByTheJobThatWasPending) {
  struct Case {
    PendingPersistence pending;
    std::string status;
  };
  const Case cases[] = {
      {PendingLoad{1}, "Workbook load worker disconnected; opening a new workbook"},
      {PendingSave{1, {}}, "Workbook save worker disconnected; changes will be retried"},
      {PendingIdle{}, "Workbook persistence worker disconnected"},
  };
  // Whatever was pending, a disconnect stamps a failure, and the message names the job.
  for (const auto& c : cases) {
    InjectedResult f;
    f.expect(c.pending);
    { auto gone = std::move(f.sender); }
    f.app.poll_persistence_workers(f.doc());
    EXPECT_EQ(f.app.status_line().message(), c.status);
    EXPECT_TRUE(f.app.persistence().failure_stamp().has_value());
    EXPECT_TRUE(std::holds_alternative<PendingIdle>(f.app.persistence().pending()));
    EXPECT_FALSE(f.app.persistence().has_receiver());
  }
}

TEST(BackgroundPoll, ALoadThatNeverAnswersStillOpensAWorkbook) {
  struct Case {
    const char* name;
    bool send_wrong_kind;
  };
  // A closed channel and a save result arriving during a load both end the load with a blank
  // Sheet1.
  for (const Case c : {Case{"disconnected", false}, Case{"wrong kind", true}}) {
    SCOPED_TRACE(c.name);
    PollFixture f;
    auto channel = zarn::base::one_shot_channel<PersistenceResult>();
    QuilloAppTestSeam::persistence(f.app).await(std::move(channel.receiver), PendingLoad{1});
    if (c.send_wrong_kind) {
      ASSERT_TRUE(std::move(channel.sender)
                      .send(PersistenceResult{PersistenceResult::Saved{{}, {}, 1}})
                      .has_value());
    } else {
      auto gone = std::move(channel.sender);
    }
    f.poll();
    EXPECT_TRUE(f.app.persistence().loaded());
    EXPECT_EQ(f.sheet_names(), std::vector<std::string>{"Sheet1"});
  }
}

// Keys typed while the saved workbook loads are held and run once it is ready: an edit typed
// then lands in the loaded workbook, and the one that follows it too.
TEST(BackgroundPoll, KeysTypedWhileLoadingAreNotLost) {
  namespace event = zarn::ui::event;
  PollFixture f;
  auto channel = zarn::base::one_shot_channel<PersistenceResult>();
  // A pending load that the test itself answers later, so the application stays loading.
  QuilloAppTestSeam::persistence(f.app).await(std::move(channel.receiver), PendingLoad{1});
  f.poll();
  ASSERT_FALSE(f.app.persistence().loaded());
  // 4, 2 and Enter write 42 to A1 and move down to A2; x then opens an editor there.
  const event::Event keys[] = {event::Event::character("4"), event::Event::character("2"),
                               event::Event::key(event::NamedKey::Enter),
                               event::Event::character("x")};
  for (const auto& key : keys) {
    bool handled = false;
    f.widget().handle_event(key, {}, f.state, 1.0, handled);
    EXPECT_TRUE(handled);
  }
  zarn::crdt::Document saved = saved_budget();
  const auto heads = saved.heads();
  // The generation matches the pending load's 1, so the result is accepted.
  ASSERT_TRUE(std::move(channel.sender)
                  .send(PersistenceResult{
                      PersistenceResult::Loaded{LoadedWorkbook{std::move(saved), heads}, 1}})
                  .has_value());
  f.poll();
  ASSERT_TRUE(f.app.persistence().loaded());
  EXPECT_EQ(f.sheet_names(), std::vector<std::string>{"Budget"});
  EXPECT_EQ(doc_read_cell_input(f.doc(), 0, 0, 0), "42");
  EXPECT_EQ(doc_read_cell_input(f.doc(), 0, 1, 2), "7");
  // The last key began an edit of A2 that is still open.
  ASSERT_NE(f.app.grid().editor(), nullptr);
  EXPECT_EQ(f.app.grid().editor()->text(), "x");
  EXPECT_EQ(f.app.grid().selection().active(), (CellCoord{0, 1}));
}

TEST(BackgroundPoll, AFailedSaveWaitsOneSecondAndAnnouncesOnlyTheRecovery) {
  zarn::ui::clock::ManualClock clock(zarn::ui::clock::Instant{} + std::chrono::hours(1));
  zarn::ui::clock::ScopedClock use_clock(clock);
  PollFixture f;
  f.settle();

  // A data directory that is a regular file cannot hold the workbook.
  const auto blocked = f.home.root() / "not-a-directory";
  std::ofstream(blocked) << "x";
  f.home.point_at(blocked);
  f.app.write_cell_inputs(f.doc(), {{0, 0, "1"}});
  f.settle();
  EXPECT_TRUE(f.app.status_line().message().starts_with("Could not save workbook: "))
      << f.app.status_line().message();
  EXPECT_TRUE(f.app.status_line().message().ends_with("; changes will be retried"));
  ASSERT_TRUE(f.app.persistence().failure_stamp().has_value());
  const std::uint64_t failed_generation = f.app.persistence().generation();

  // The cause is removed, but 999 ms of waiting is not enough for a new save.
  f.home.point_at(f.home.root());
  f.poll();
  clock.advance(std::chrono::milliseconds(999));
  f.poll();
  EXPECT_EQ(f.app.persistence().generation(), failed_generation);
  EXPECT_NE(f.app.persistence().saved_heads(), f.doc().heads());

  // One more millisecond completes the one-second wait, and the retry starts with the next
  // generation.
  clock.advance(std::chrono::milliseconds(1));
  f.poll();
  EXPECT_EQ(f.app.persistence().generation(), failed_generation + 1);
  f.settle();
  EXPECT_EQ(f.app.status_line().message(), "Workbook saved");
  EXPECT_FALSE(f.app.persistence().failure_stamp().has_value());
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());

  // An ordinary save is silent.
  QuilloAppTestSeam::status_line(f.app).show("Ready");
  f.app.write_cell_inputs(f.doc(), {{0, 1, "2"}});
  f.settle();
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
  EXPECT_EQ(f.app.status_line().message(), "Ready");
}

TEST(BackgroundPoll, EditsDuringASaveGiveExactlyOneFurtherSave) {
  PollFixture f;
  f.settle();
  f.app.write_cell_inputs(f.doc(), {{0, 0, "1"}});
  // The first save is now in flight, and the two edits below come while it runs.
  f.poll();
  const std::uint64_t first = f.app.persistence().generation();
  ASSERT_TRUE(std::holds_alternative<PendingSave>(f.app.persistence().pending()));
  f.app.write_cell_inputs(f.doc(), {{0, 1, "2"}});
  f.app.write_cell_inputs(f.doc(), {{0, 2, "3"}});
  f.settle();
  // Extra settles prove no further save starts: one save for both edits, not one each.
  for (int i = 0; i < 3; ++i) f.settle();
  EXPECT_EQ(f.app.persistence().generation(), first + 1);
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
}

TEST(BackgroundPoll, WithoutADataDirectoryTheLoadCannotStartAndABlankWorkbookOpens) {
  PollFixture f;
  // With HOME empty and no folder set, no data directory exists.
  ScopedEnv no_home("HOME", "");
  f.home.point_at("");
  f.poll();
  ASSERT_TRUE(f.app.persistence().loaded());
  EXPECT_EQ(f.app.status_line().message(),
            "Could not start workbook load: no per-user data directory is available; changes "
            "will not be saved until the workbook is read");
  EXPECT_EQ(f.app.persistence().generation(), 0u);  // a start that failed used no generation
  EXPECT_TRUE(f.app.persistence().failure_stamp().has_value());
  EXPECT_EQ(f.sheet_names(), std::vector<std::string>{"Sheet1"});
}

TEST(BackgroundPoll, ASaveThatCannotStartIsRetriedAfterTheWait) {
  zarn::ui::clock::ManualClock clock(zarn::ui::clock::Instant{} + std::chrono::hours(1));
  zarn::ui::clock::ScopedClock use_clock(clock);
  PollFixture f;
  f.settle();
  const std::uint64_t generation = f.app.persistence().generation();
  {
    ScopedEnv no_home("HOME", "");
    f.home.point_at("");
    f.app.write_cell_inputs(f.doc(), {{0, 0, "1"}});
    f.poll();
    EXPECT_EQ(f.app.status_line().message(),
              "Could not save workbook: no per-user data directory is available; changes will "
              "be retried");
    EXPECT_EQ(f.app.persistence().generation(), generation);
    EXPECT_FALSE(f.app.persistence().has_receiver());
    EXPECT_TRUE(f.app.persistence().failure_stamp().has_value());
  }
  // The folder and HOME are back and a second has passed, so the retry succeeds.
  f.home.point_at(f.home.root());
  clock.advance(std::chrono::seconds(1));
  f.settle();
  EXPECT_EQ(f.app.status_line().message(), "Workbook saved");
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
  EXPECT_TRUE(std::filesystem::exists(f.home.workbook()));
}

TEST(BackgroundPoll, AWorkbookThatCannotBeMergedIsSetAsideAndABlankOneOpens) {
  PollFixture f;
  write_unmergeable_workbook(f);
  f.settle();
  ASSERT_TRUE(f.app.persistence().loaded());
  // The saved file repeats the running actor's first change, so the merge refuses it.
  EXPECT_TRUE(f.app.status_line().message().starts_with(
      "Saved workbook could not be merged: duplicate change 1"))
      << f.app.status_line().message();
  EXPECT_EQ(f.sheet_names(), std::vector<std::string>{"Sheet1"});
  EXPECT_TRUE(has_unreadable_copy(f.home.workbook()));
  // The file could be moved aside, so saves are not blocked.
  EXPECT_FALSE(f.app.persistence().save_blocked());
}

// The unreadable copy's name is longer than the system allows while the workbook's own path
// still fits, so the workbook cannot be moved aside (even for root).
TEST(BackgroundPoll, NoSaveReplacesAWorkbookThatCouldNotBeSetAside) {
  zarn::ui::clock::ManualClock clock(zarn::ui::clock::Instant{} + std::chrono::hours(1));
  zarn::ui::clock::ScopedClock use_clock(clock);
  PollFixture f;
  // Length of the part the data folder's path is joined with.
  const std::size_t suffix = std::string("/zarn/quillo/workbook.automerge").size();
  std::string data = f.home.root().string();
  // Appends folder names of at most 200 characters until the workbook path reaches 4090. For
  // example, with a 3,900-character root and a 31-character suffix, room = 4090 - 31 - 3900 - 1 =
  // 158, and appending "/" plus 158 characters reaches exactly 4090 - 31.
  while (data.size() + suffix < 4090) {
    const std::size_t room = 4090 - suffix - data.size() - 1;
    data += "/" + std::string(std::min<std::size_t>(room, 200), 'd');
  }
  f.home.point_at(data);
  ASSERT_EQ(f.home.workbook().string().size(), 4090u);
  write_unmergeable_workbook(f);
  const std::string on_disk = read_file(f.home.workbook());
  ASSERT_FALSE(on_disk.empty());

  f.settle();
  EXPECT_TRUE(f.app.status_line().message().starts_with("Saved workbook could not be merged: "))
      << f.app.status_line().message();
  // The copy could not be made, so saves stay blocked.
  EXPECT_TRUE(f.app.persistence().save_blocked());
  const std::uint64_t generation = f.app.persistence().generation();
  // Four edits with two-second waits start no save, and the file keeps its bytes.
  for (int i = 0; i < 4; ++i) {
    f.app.write_cell_inputs(f.doc(), {{0, static_cast<std::uint32_t>(i), "edit"}});
    f.poll();
    clock.advance(std::chrono::seconds(2));
    f.poll();
  }
  EXPECT_EQ(f.app.persistence().generation(), generation);
  EXPECT_FALSE(f.app.persistence().has_receiver());
  EXPECT_EQ(read_file(f.home.workbook()), on_disk);
}

// Another window saved the workbook after this one read it: the next save merges that file
// first, so the file keeps both windows' edits and this window shows the other's.
TEST(BackgroundPoll, ASaveMergesWhatAnotherProcessWroteMeanwhile) {
  PollFixture f;
  zarn::crdt::Document saved = saved_budget();
  f.write_saved_workbook(saved);
  f.settle();
  // A fork shares the saved history, as another process that had read the same file would.
  zarn::crdt::Document other = saved.fork();
  doc_write_cell_input(other, 0, 0, 0, "theirs");
  other.commit();
  // Overwrites the file after this window has already loaded it.
  f.write_saved_workbook(other);

  // Column 1, row 0 is B1, so the two edits touch different cells.
  f.app.write_cell_inputs(f.doc(), {{1, 0, "ours"}});
  f.settle();
  f.poll();
  EXPECT_EQ(doc_read_cell_input(f.doc(), 0, 0, 0), "theirs");
  EXPECT_EQ(doc_read_cell_input(f.doc(), 0, 1, 0), "ours");
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
  const std::string bytes = read_file(f.home.workbook());
  auto on_disk = zarn::crdt::Document::load(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(on_disk);
  // The file's heads equal the running document's, so it holds the merged history of both windows.
  EXPECT_EQ(on_disk->heads(), f.doc().heads());
  EXPECT_EQ(doc_read_cell_input(*on_disk, 0, 0, 0), "theirs");
  EXPECT_EQ(doc_read_cell_input(*on_disk, 0, 1, 0), "ours");
  EXPECT_EQ(doc_read_cell_input(*on_disk, 0, 1, 2), "7");
}

// Two first starts on one data folder, the second saving over the first's file: both blank
// sheets are kept, under names the user can tell apart, in both processes and in the file.
TEST(BackgroundPoll, TwoFirstStartsKeepBothSheetsUnderNamesApart) {
  PollFixture one;
  PollFixture two;
  // Both fixtures use one data folder, and each starts a blank Sheet1 of its own.
  two.home.point_at(one.home.root());
  one.settle();
  two.settle();
  one.app.write_cell_inputs(one.doc(), {{0, 0, "one"}});
  one.settle();
  ASSERT_TRUE(std::filesystem::exists(one.home.workbook()));
  two.app.write_cell_inputs(two.doc(), {{1, 0, "two"}});
  two.settle();
  one.app.write_cell_inputs(one.doc(), {{0, 1, "again"}});
  one.settle();

  const std::string bytes = read_file(one.home.workbook());
  auto on_disk = zarn::crdt::Document::load(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(on_disk);
  for (const zarn::crdt::Document* doc : {&one.doc(), &two.doc(), &*on_disk}) {
    auto names = doc_sheet_names(*doc);
    // Sorted because the check is on which names exist, not on their order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Sheet1", "Sheet1 (2)"}));
    // A1 and B1 of both sheets are joined: whichever sheet comes first, "one" in A1 of one sheet
    // and "two" in B1 of the other give "onetwo"; "again" is in A2 and is left out.
    EXPECT_EQ(doc_read_cell_input(*doc, 0, 0, 0) + doc_read_cell_input(*doc, 1, 0, 0) +
                  doc_read_cell_input(*doc, 0, 1, 0) + doc_read_cell_input(*doc, 1, 1, 0),
              "onetwo")
        << "each sheet keeps its own cell";
  }
  EXPECT_EQ(one.sheet_names(), two.sheet_names());
}

// Memory runs out while the saved workbook is merged on the UI thread: the program goes on with
// a blank workbook, says why, keeps the file and never saves over it. (An empty document takes
// the loaded history over without a copy; a write typed while loading makes it merge.)
TEST(BackgroundPoll, RunningOutOfMemoryWhileOpeningKeepsTheFileAndBlocksSaves) {
  zarn::ui::clock::ManualClock clock(zarn::ui::clock::Instant{} + std::chrono::hours(1));
  zarn::ui::clock::ScopedClock use_clock(clock);
  PollFixture f;
  zarn::crdt::Document saved;
  TypedDispatchState dispatch;
  dispatch_quillo_action(dispatch, saved, new_add_sheet_action("Chain"));
  // 100,000 chained formulas make the merge need large allocations.
  for (std::uint32_t row = 0; row < 100'000; ++row) {
    doc_write_cell_input(saved, 0, 0, row, row == 0 ? "1" : fmt::format("=A{}+1", row));
  }
  saved.commit();
  f.write_saved_workbook(saved);
  const std::string on_disk = read_file(f.home.workbook());
  ASSERT_TRUE(f.doc().put(zarn::crdt::ObjId::root(), "typed", std::string("while loading")));
  {
    // 4 << 20 is 4,194,304 bytes; only this thread, where the merge runs, is refused, while the
    // workers allocate as usual.
    testing::FailLargeAllocations fail(std::size_t{4} << 20);
    f.settle();
    EXPECT_GT(testing::FailLargeAllocations::refused(), 0u);
  }
  ASSERT_TRUE(f.app.persistence().loaded());
  EXPECT_EQ(f.app.status_line().message(),
            "Could not load saved workbook: not enough memory to open the workbook; changes will "
            "not be saved");
  EXPECT_EQ(f.sheet_names(), std::vector<std::string>{"Sheet1"});
  EXPECT_TRUE(f.app.persistence().save_blocked());
  // Three edits with two-second waits must start no save.
  for (int i = 0; i < 3; ++i) {
    f.app.write_cell_inputs(f.doc(), {{0, static_cast<std::uint32_t>(i), "edit"}});
    f.poll();
    clock.advance(std::chrono::seconds(2));
    f.poll();
  }
  EXPECT_FALSE(f.app.persistence().has_receiver());
  EXPECT_EQ(read_file(f.home.workbook()), on_disk);
  EXPECT_FALSE(has_unreadable_copy(f.home.workbook()));
}

// A corrupt workbook that cannot be moved aside blocks every save: the status says so, and
// says it again at the first edit after it faded, so no edit is typed in the belief that it
// will be kept.
TEST(BackgroundPoll, BlockedSavesAreSaidAndSaidAgainAfterTheStatusFaded) {
  zarn::ui::clock::ManualClock clock(zarn::ui::clock::Instant{} + std::chrono::hours(1));
  zarn::ui::clock::ScopedClock use_clock(clock);
  PollFixture f;
  // Builds the same overlong path as the test above, so moving the corrupt file aside fails.
  const std::size_t suffix = std::string("/zarn/quillo/workbook.automerge").size();
  std::string data = f.home.root().string();
  while (data.size() + suffix < 4090) {
    const std::size_t room = 4090 - suffix - data.size() - 1;
    data += "/" + std::string(std::min<std::size_t>(room, 200), 'd');
  }
  f.home.point_at(data);
  std::filesystem::create_directories(f.home.workbook().parent_path());
  {
    std::ofstream out(f.home.workbook(), std::ios::binary);
    out << "not a workbook";
  }
  f.settle();
  const std::string blocked =
      "Could not load saved workbook: could not decode saved workbook: not a document: unknown "
      "leading bytes; changes will not be saved";
  EXPECT_EQ(f.app.status_line().message(), blocked);
  EXPECT_TRUE(f.app.persistence().save_blocked());
  // Checked on the test clock's current time.
  EXPECT_TRUE(f.app.status_line().bubble().is_visible(clock.now()));

  // Something else is said, and fades.
  QuilloAppTestSeam::status_line(f.app).show("Copied A1");
  f.poll();
  // Ten seconds pass and the bubble stops being visible.
  clock.advance(std::chrono::seconds(10));
  f.poll();
  EXPECT_FALSE(f.app.status_line().bubble().is_visible(clock.now()));

  // The first edit after the fading brings the blocked message back.
  f.app.write_cell_inputs(f.doc(), {{0, 0, "typed"}});
  f.poll();
  EXPECT_EQ(f.app.status_line().message(), blocked);
  EXPECT_TRUE(f.app.status_line().bubble().is_visible(clock.now()));
  EXPECT_EQ(read_file(f.home.workbook()), "not a workbook");
}

// A close that waits for a save which keeps failing says why for as long as it waits, and how
// to leave; cut short, it names the same cause. Once the cause is gone the save ends the wait.
TEST(BackgroundPoll, AWaitingCloseSaysWhyAndACloseCutShortNamesTheCause) {
  struct Case {
    const char* name;
    std::string cause;
    // Puts the cause in place; answers what takes it away.
    std::function<std::function<void()>(PollFixture&)> arrange;
  };
  const Case cases[] = {
      {"a data folder that cannot hold the workbook",
       "could not write the workbook: Not a directory",
       [](PollFixture& f) -> std::function<void()> {
         const auto file = f.home.root() / "not-a-directory";
         std::ofstream(file) << "x";
         f.home.point_at(file);
         // Captures the fixture by reference; it is called while the fixture still lives.
         return [&f] { f.home.point_at(f.home.root()); };
       }},
      {"another process's save lock", "another Quillo holds the workbook's save lock",
       [](PollFixture& f) -> std::function<void()> {
         // A short lock wait keeps each failed save attempt from stalling the frame.
         QuilloAppTestSeam::persistence(f.app).use_lock_wait(std::chrono::milliseconds(10));
         std::filesystem::create_directories(f.home.workbook().parent_path());
         // Holds an exclusive lock on the workbook's lock file, as another process would.
         const int held = ::open(workbook_lock_path(f.home.workbook()).c_str(),
                                 O_RDWR | O_CREAT | O_CLOEXEC, 0600);
         EXPECT_EQ(::flock(held, LOCK_EX), 0);
         // Closing the descriptor releases the lock.
         return [held] { ::close(held); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zarn::ui::clock::ManualClock clock(zarn::ui::clock::Instant{} + std::chrono::hours(1));
    zarn::ui::clock::ScopedClock use_clock(clock);
    PollFixture f;
    f.settle();
    const auto remove_cause = c.arrange(f);
    f.app.write_cell_inputs(f.doc(), {{0, 0, "1"}});
    f.settle();
    // The edit's save failed, so unsaved changes remain when the close is asked for.
    ASSERT_NE(f.app.persistence().saved_heads(), f.doc().heads());

    f.widget().close_requested(f.state);
    const std::string waiting =
        fmt::format("Saving… {}; close again to quit without saving", c.cause);
    EXPECT_EQ(f.app.status_line().message(), waiting);
    // Each try fails again, and the failure's own message never takes the close's place.
    for (int attempt = 0; attempt < 3; ++attempt) {
      clock.advance(std::chrono::seconds(1));
      f.settle();
      EXPECT_EQ(f.app.status_line().message(), waiting);
    }
    // While the wait goes on, the widget reports pending work and names the cause of the unsaved
    // changes.
    EXPECT_TRUE(f.widget().background_work_pending(f.state));
    EXPECT_EQ(f.widget().unsaved_changes(f.state),
              fmt::format("changes were not saved: {}", c.cause));

    // With the cause gone, the next retry saves, and the close has nothing left to wait for.
    remove_cause();
    clock.advance(std::chrono::seconds(1));
    f.settle();
    EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
    EXPECT_FALSE(f.widget().background_work_pending(f.state));
    EXPECT_EQ(f.widget().unsaved_changes(f.state), std::nullopt);
  }
}

}  // namespace
}  // namespace quillo
