// The host's side of operations, driven as the runtime drives them: begin, frames, take (with or
// without cancel), over a scripted file chooser and the real interchange worker.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "actions/action_specs.h"
#include "actions/typed_dispatch.h"
#include "app/menu_commands.h"
#include "doc/doc_cells.h"
#include "grid/grid_editor.h"
#include "model/cell_address.h"
#include "poll_fixture.h"
#include "runtime/ui/portal.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
namespace ops = zarn::ui::operation;
namespace portal = zarn::ui::portal;
using zarn::actions::OperationKind;

// Text shared by every refusal while an import or export is under way: begin refusals, direct-run
// failures and the Export refused status line.
constexpr std::string_view kInProgress = "a spreadsheet import or export is already in progress";

// Answers each pick with the next scripted answer, waiting for one to be scripted (bounded).
class ScriptedChooser final : public portal::FileChooser {
 public:
  // Records each request's title before waiting, so titles() also lists picks that time out.
  // Answers are handed out first in, first out. After 5 seconds with none scripted, the pick fails
  // with nothing scripted rather than leaving the test hanging.
  portal::PickAnswer pick(const portal::PickRequest& request) override {
    std::unique_lock lock(mutex_);
    titles_.push_back(request.title);
    if (!ready_.wait_for(lock, std::chrono::seconds(5), [&] { return !answers_.empty(); })) {
      return portal::Failed{"nothing scripted"};
    }
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }
  // An answer scripted before its pick is held until that pick comes; notify runs after the lock
  // is released.
  void answer(portal::PickAnswer answer) {
    {
      std::lock_guard lock(mutex_);
      answers_.push_back(std::move(answer));
    }
    ready_.notify_all();
  }
  // Returns a copy taken under the lock, since pick may be appending from another thread.
  std::vector<std::string> titles() {
    std::lock_guard lock(mutex_);
    return titles_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<portal::PickAnswer> answers_;
  std::vector<std::string> titles_;
};

// Installs its chooser as the process-wide file chooser and removes it on destruction, so only one
// Host should live at a time. PollFixture supplies the app, state, widget, home folder and frames.
struct Host : testing::PollFixture {
  std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
  fs::path folder = home.root() / "files";

  Host() {
    portal::set_file_chooser(chooser);
    fs::create_directories(folder);
    app.set_screenshot_only(true);  // the sample workbook, ready at once, never saved
    // One frame, so the sample workbook is projected before any test acts.
    poll();
  }
  ~Host() { portal::set_file_chooser(nullptr); }

  // Sends alternatives up to index 5 of QuilloOperation as Effect and the rest as View. Reordering
  // the variant would send wrong kinds, which the widget refuses as a kind mismatch.
  static OperationKind kind_of(const QuilloOperation& op) {
    return op.index() <= 5 ? OperationKind::Effect : OperationKind::View;
  }
  // Encodes the operation as the widget's payload under the name quillo.operation.
  static ops::Invocation invocation(const QuilloOperation& op, OperationKind kind) {
    return {kind, "quillo.operation", encode_quillo_operation_payload(op).payload};
  }
  // The lifecycle path, tracked under id until its outcome is taken; run below is the direct path,
  // with no id.
  ops::BeginOutcome begin(const QuilloOperation& op, ops::OperationId id) {
    return widget().begin_operation(invocation(op, kind_of(op)), id, state);
  }
  ops::RunOutcome run(const QuilloOperation& op) {
    return widget().run_operation(invocation(op, kind_of(op)), state);
  }
  // Yields nothing while the operation is unfinished. A first take on a staged operation confirms
  // it, and cancel set to true asks it to stop.
  std::optional<ops::OperationOutcome> take(ops::OperationId id, bool cancel = false) {
    return widget().take_operation_result(id, cancel);
  }

  // Frames until `done` holds, bounded.
  void poll_until(const std::function<bool()>& done) {
    // 5000 frames with a 1 ms sleep each, so a state that is never reached fails after several
    // seconds instead of hanging.
    for (int i = 0; i < 5000; ++i) {
      poll();
      if (done()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // FAIL returns only from this helper; the caller's later checks still run.
    FAIL() << "the frames never reached the awaited state";
  }
  bool staged() const {
    // A monostate in the interchange's staged slot means nothing is staged.
    return !std::holds_alternative<std::monostate>(app.interchange().staged());
  }
  bool idle() const { return !app.interchange().busy(); }

  // Sorted so comparisons do not depend on directory order. Hidden staging files are listed too,
  // so an empty result shows none were left behind.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The outcome's shape T (an empty one, with a failure, when it is another shape or none).
template <class T>
T expect_outcome(const std::optional<ops::OperationOutcome>& outcome) {
  EXPECT_TRUE(outcome.has_value());
  if (!outcome) return T{};
  const T* shape = std::get_if<T>(&*outcome);
  EXPECT_NE(shape, nullptr) << "outcome of another shape";
  return shape ? *shape : T{};
}

TEST(OperationLifecycleHost, AnExportWithAPathIsStagedCommittedAndTaken) {
  Host h;
  const ops::OperationId id{1, 1};
  const fs::path destination = h.folder / "out.csv";
  // begin only answers Pending; nothing is written until a later frame.
  EXPECT_TRUE(std::holds_alternative<ops::Pending>(
      h.begin(QuilloOperation::ExportCsv{destination.string()}, id)));
  EXPECT_TRUE(h.files().empty());  // nothing runs before the next frame

  h.poll_until([&] { return h.staged(); });
  EXPECT_EQ(h.app.status_line().message(), "Spreadsheet export is ready to save");
  const auto staged = h.files();
  ASSERT_EQ(staged.size(), 1u);
  // Staging writes a hidden temporary file beside the destination, with a name built from it.
  EXPECT_TRUE(staged[0].starts_with(".out.csv.zarn-export-")) << staged[0];

  // Taking before the end confirms the staged export; the file appears only after the next frame
  // commits it.
  EXPECT_FALSE(h.take(id).has_value());  // confirms; the next frame commits
  EXPECT_FALSE(fs::exists(destination));
  h.poll();
  EXPECT_EQ(h.app.status_line().message(), "Exported .csv to out.csv");
  // After the commit only the destination is left; the temporary file is gone.
  EXPECT_EQ(h.files(), std::vector<std::string>{"out.csv"});
  // The outcome is handed out once, and a second take finds nothing.
  EXPECT_EQ(expect_outcome<ops::Succeeded>(h.take(id)).id, id);
  EXPECT_FALSE(h.take(id).has_value());
}

TEST(OperationLifecycleHost, ACancelAtAnyStateLeavesNoFileAndEndsCancelled) {
  enum class At { Queued, Running, Staged, Confirmed };
  // Cancel is tried before any frame, after one frame, once staged, and once staged and confirmed.
  // Each try gets its own Host and an id whose second part names the state.
  for (const At at : {At::Queued, At::Running, At::Staged, At::Confirmed}) {
    SCOPED_TRACE(static_cast<int>(at));
    Host h;
    const ops::OperationId id{2, static_cast<std::uint64_t>(at)};
    ASSERT_TRUE(std::holds_alternative<ops::Pending>(
        h.begin(QuilloOperation::ExportXlsx{(h.folder / "out.xlsx").string()}, id)));
    if (at == At::Running) h.poll();  // started; it may already have answered
    if (at == At::Staged || at == At::Confirmed) h.poll_until([&] { return h.staged(); });
    if (at == At::Confirmed) {
      EXPECT_FALSE(h.take(id).has_value());
    }

    // A cancelling take answers at once with CancelledWith, whatever state the operation had
    // reached.
    const auto cancelled = expect_outcome<ops::CancelledWith>(h.take(id, true));
    EXPECT_EQ(cancelled.id, id);
    EXPECT_EQ(cancelled.message, "spreadsheet operation cancelled before it changed data or files");
    EXPECT_EQ(h.app.status_line().message(), "Spreadsheet operation cancelled");
    // Waits for the worker to stop, then runs extra frames so that any late result would still
    // show up as a file or a new status.
    h.poll_until([&] { return h.idle(); });
    for (int i = 0; i < 3; ++i) h.poll();
    EXPECT_TRUE(h.files().empty());
    EXPECT_EQ(h.app.status_line().message(), "Spreadsheet operation cancelled");
    EXPECT_FALSE(h.take(id).has_value());
  }
}

// Each case gets a fresh Host and source file. The chooser's scripted answer decides whether the
// import is staged, cancelled or failed.
TEST(OperationLifecycleHost, AnImportWithoutAPathEndsAsTheChooserAnswers) {
  struct Case {
    const char* name;
    std::function<portal::PickAnswer(const fs::path&)> answer;
  };
  const Case cases[] = {
      {"chosen", [](const fs::path& p) { return portal::PickAnswer{portal::Chosen{p}}; }},
      {"cancelled", [](const fs::path&) { return portal::PickAnswer{portal::Cancelled{}}; }},
      {"failed", [](const fs::path&) { return portal::PickAnswer{portal::Failed{"no portal"}}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    const fs::path source = h.folder / "data.csv";
    // Two rows of two values, which the chosen case reports as 4 cells.
    std::ofstream(source) << "a,b\n1,2\n";
    const auto sheets = h.sheet_names();
    const ops::OperationId id{3, 3};
    ASSERT_TRUE(std::holds_alternative<ops::Pending>(h.begin(QuilloOperation::ImportCsv{}, id)));
    EXPECT_EQ(h.app.status_line().message(), "Choose a .csv file to import…");
    h.chooser->answer(c.answer(source));
    // The chooser may answer on another thread, so frames run until the app sees it closed.
    h.poll_until([&] { return !h.app.interchange().chooser_open(); });
    EXPECT_EQ(h.chooser->titles(), std::vector<std::string>{"Import spreadsheet"});

    if (std::string_view(c.name) == "chosen") {
      h.poll_until([&] { return h.staged(); });
      EXPECT_EQ(h.app.status_line().message(), "Spreadsheet import is ready to apply");
      // Staging applies nothing. The sheet list stays the same until the take confirms and the
      // next frame adds a sheet named after the file's stem.
      EXPECT_EQ(h.sheet_names(), sheets);
      EXPECT_FALSE(h.take(id).has_value());
      h.poll();
      EXPECT_EQ(h.app.status_line().message(), "Imported 4 cells from .csv data.csv");
      EXPECT_EQ(h.sheet_names().back(), "data");
      EXPECT_EQ(expect_outcome<ops::Succeeded>(h.take(id)).id, id);
    } else if (std::string_view(c.name) == "cancelled") {
      // A cancelled pick ends the operation by itself, so its outcome can be taken without a
      // confirmation.
      EXPECT_EQ(expect_outcome<ops::CancelledWith>(h.take(id)).message,
                "spreadsheet file selection was cancelled");
      EXPECT_EQ(h.sheet_names(), sheets);
    } else {
      EXPECT_EQ(h.app.status_line().message(), "File chooser unavailable: no portal");
      const auto failed = expect_outcome<ops::FailedWith>(h.take(id));
      EXPECT_EQ(failed.code, "quillo.portal_failed");
      EXPECT_EQ(failed.message, "no portal");
      // A chooser failure carries the portal_failed code and the chooser's own message.
      EXPECT_FALSE(failed.disconnected);
    }
  }
}

TEST(OperationLifecycleHost, OnlyOneImportOrExportAtATimeUntilItsOutcomeIsTaken) {
  Host h;
  const ops::OperationId first{4, 1};
  ASSERT_TRUE(std::holds_alternative<ops::Pending>(h.begin(QuilloOperation::ImportCsv{}, first)));
  // True only for a Refused outcome that carries the in-progress message.
  const auto refused = [&](const ops::BeginOutcome& outcome) {
    const auto* r = std::get_if<ops::Refused>(&outcome);
    return r != nullptr && r->message == kInProgress;
  };
  const ops::OperationId second{4, 2};
  EXPECT_TRUE(refused(h.begin(QuilloOperation::ImportOds{}, second)));
  EXPECT_TRUE(refused(h.begin(QuilloOperation::ExportCsv{(h.folder / "x.csv").string()}, second)));
  // A view operation is not in the way.
  EXPECT_TRUE(std::holds_alternative<ops::Done>(h.begin(QuilloOperation::GoToCell{"B2"}, second)));

  // Direct runs, from the palette or the menu, are refused and change nothing.
  const ops::RunOutcome ran = h.run(QuilloOperation::ExportCsv{});
  // The direct export fails with the same message and says so on the status line.
  const auto* direct = std::get_if<ops::Failed>(&ran);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->message, kInProgress);
  EXPECT_EQ(h.app.status_line().message(), fmt::format("Export refused: {}", kInProgress));
  // The menu's export command is refused the same way. Neither refusal closes the open chooser or
  // ends the awaited import.
  h.app.run(h.doc(), run_menu_command, MenuCommand{MenuCode::ExportCsv});
  EXPECT_EQ(h.app.status_line().message(), fmt::format("Export refused: {}", kInProgress));
  EXPECT_TRUE(h.app.interchange().chooser_open());
  EXPECT_TRUE(h.app.operations().awaiting());

  const fs::path source = h.folder / "data.csv";
  std::ofstream(source) << "x\n";
  h.chooser->answer(portal::Chosen{source});
  h.poll_until([&] { return h.staged(); });
  // Still refused while the import is staged.
  EXPECT_TRUE(refused(h.begin(QuilloOperation::ImportCsv{}, second)));
  EXPECT_FALSE(h.take(first).has_value());
  // One frame applies the confirmed import; its outcome stays until it is taken.
  h.poll();
  // Done, but its outcome is not taken yet.
  EXPECT_TRUE(refused(h.begin(QuilloOperation::ImportCsv{}, second)));
  // Taking the outcome frees the slot, so the next begin answers Pending.
  EXPECT_TRUE(std::holds_alternative<ops::Succeeded>(*h.take(first)));
  // The import wrote nothing into the folder; only its source file is there.
  EXPECT_TRUE(h.files() == std::vector<std::string>{"data.csv"});
  EXPECT_TRUE(std::holds_alternative<ops::Pending>(h.begin(QuilloOperation::ImportCsv{}, second)));
  // Gives the last begin's pick an answer, so it ends at once instead of waiting out the chooser's
  // timeout.
  h.chooser->answer(portal::Cancelled{});
}

TEST(OperationLifecycleHost, ADirectChooserNeverEndsTheLifecycleOperation) {
  Host h;
  // The menu's chooser is open first; the host's begin is refused while it is.
  h.app.run(h.doc(), run_menu_command, MenuCommand{MenuCode::ImportCsv});
  EXPECT_EQ(h.app.status_line().message(), "Choose a .csv file to import…");
  // A chooser opened from the menu blocks the lifecycle's begin.
  const auto refused = h.begin(QuilloOperation::ExportCsv{}, {5, 5});
  ASSERT_TRUE(std::holds_alternative<ops::Refused>(refused));
  h.chooser->answer(portal::Cancelled{});
  h.poll_until([&] { return !h.app.interchange().chooser_open(); });
  // Closing the menu's chooser records no lifecycle outcome, and the refused id never got one.
  EXPECT_FALSE(h.app.operations().outcome().has_value());
  EXPECT_FALSE(h.take({5, 5}).has_value());
}

TEST(OperationLifecycleHost, RunsAnswerByKindAndRefuseDirectFileWork) {
  Host h;
  // Returns a Failed outcome's message, or a marker text for any other shape.
  const auto failed = [&](const ops::RunOutcome& outcome) {
    const auto* f = std::get_if<ops::Failed>(&outcome);
    return f ? f->message : std::string("(not failed)");
  };
  // File work needs begin and an id; run refuses it.
  EXPECT_EQ(failed(h.run(QuilloOperation::ExportXlsx{"/tmp/out.xlsx"})),
            "direct spreadsheet I/O requires lifecycle dispatch");
  const auto payload = encode_quillo_operation_payload(QuilloOperation::ExportXlsx{}).payload;
  // The invocation's kind must match the operation's kind. A mismatch is a failure, not
  // NotHandled.
  EXPECT_EQ(
      failed(h.widget().run_operation({OperationKind::View, "quillo.operation", payload}, h.state)),
      "operation kind View does not match quillo operation kind Effect");
  // An invocation with the Document kind or another name does not belong to this widget, so run
  // passes on it.
  EXPECT_TRUE(std::holds_alternative<ops::NotHandled>(
      h.widget().run_operation({OperationKind::Document, "quillo.operation", payload}, h.state)));
  EXPECT_TRUE(std::holds_alternative<ops::NotHandled>(
      h.widget().run_operation({OperationKind::Effect, "other.operation", payload}, h.state)));
  // begin does not pass on the Document kind; it refuses with the mismatch message.
  const ops::BeginOutcome begun = h.widget().begin_operation(
      {OperationKind::Document, "quillo.operation", payload}, {6, 6}, h.state);
  const auto* refused = std::get_if<ops::Refused>(&begun);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->message,
            "operation kind Document does not match quillo operation kind Effect");
  // A payload that does not decode fails, with whatever message.
  EXPECT_NE(
      failed(h.widget().run_operation({OperationKind::View, "quillo.operation", {'{'}}, h.state)),
      "(not failed)");
  // A view operation also runs through try_run_operation, and its result holds true.
  EXPECT_TRUE(
      h.widget()
          .try_run_operation(
              h.invocation(QuilloOperation::ToggleFormulaView{}, OperationKind::View), h.state)
          .value());
}

TEST(OperationLifecycleHost, GoToCellCommitsTheOpenEditAndSelectsTheFirstCell) {
  struct Case {
    std::string reference;
    std::optional<CellCoord> selected;
    std::string status;
  };
  // A range, or several references, selects the first cell. XFD1048576 is the last cell,
  // zero-based 16383 and 1048575. Invalid text appears trimmed and quoted in the status.
  const std::vector<Case> cases = {
      {" b12:c14 ", CellCoord{1, 11}, "Jumped to B12"},
      {"c3 d4", CellCoord{2, 2}, "Jumped to C3"},
      {"xfd1048576", CellCoord{16383, 1048575}, "Jumped to XFD1048576"},
      {"zz", std::nullopt, "'zz' is not a valid cell reference"},
      {"  ", std::nullopt, "'' is not a valid cell reference"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    Host h;
    // Read before the jump, so the committed edit is checked on the same sheet.
    const std::size_t sheet = h.app.projection().active_sheet();
    h.grid().select_cell(0, 30);
    begin_edit(h.grid(), "typed");
    // begin answers Done at once for a view operation, whether the reference is valid or not.
    EXPECT_TRUE(
        std::holds_alternative<ops::Done>(h.begin(QuilloOperation::GoToCell{c.reference}, {7, 7})));
    EXPECT_EQ(h.app.status_line().message(), c.status);
    const CellCoord active = h.app.grid().selection().active();
    if (c.selected) {
      EXPECT_EQ(active, *c.selected);
      // The edit typed in A31 is written before the jump.
      EXPECT_EQ(doc_read_cell_input(h.doc(), sheet, 0, 30), "typed");
      EXPECT_EQ(h.app.grid().editor(), nullptr);
    } else {
      // An invalid reference leaves the selection on A31.
      EXPECT_EQ(active, (CellCoord{0, 30}));
    }
  }
}

TEST(OperationLifecycleHost, RevealsWaitForTheNextFrameAndNeedTheirCell) {
  Host h;
  // The sample workbook has at least two sheets, and the last one is the target.
  const auto& sheets = h.app.projection().projected_sheets();
  ASSERT_GE(sheets.size(), 2u);
  // Copied by value, since sheets refers into the projection, which changes when the target sheet
  // is deleted below.
  const ProjectedSheet target = sheets.back();
  ASSERT_FALSE(projected_cells(target).empty());
  const ProjectedCell filled = projected_cells(target).back();

  // run answers Done, but the reveal is carried out on the next frame.
  const auto ran = h.run(QuilloOperation::RevealCell{target.identity, filled.col, filled.row});
  EXPECT_TRUE(std::holds_alternative<ops::Done>(ran));
  EXPECT_EQ(h.app.projection().active_sheet(), 0u);  // nothing moves before the frame
  h.poll();
  EXPECT_EQ(h.app.projection().active_sheet(), sheets.size() - 1);
  EXPECT_EQ(h.app.grid().selection().active(), (CellCoord{filled.col, filled.row}));
  EXPECT_EQ(h.app.status_line().message(),
            fmt::format("Went to {}!{}", target.name, format_cell_address(filled.col, filled.row)));

  const auto failed = [&](const ops::RunOutcome& outcome) {
    const auto* f = std::get_if<ops::Failed>(&outcome);
    return f ? f->message : std::string("(not failed)");
  };
  // The target sheet holds nothing in XFD1048576, so this reveal fails.
  EXPECT_EQ(failed(h.run(QuilloOperation::RevealCell{target.identity, 16383, 1048575})),
            "cell no longer exists");
  EXPECT_EQ(failed(h.run(QuilloOperation::RevealSheet{"gone"})), "sheet no longer exists");

  // Revealing a sheet selects its A1.
  EXPECT_TRUE(
      std::holds_alternative<ops::Done>(h.run(QuilloOperation::RevealSheet{sheets[0].identity})));
  h.poll();
  EXPECT_EQ(h.app.projection().active_sheet(), 0u);
  EXPECT_EQ(h.app.grid().selection().active(), (CellCoord{0, 0}));
  EXPECT_EQ(h.app.status_line().message(), fmt::format("Went to {}!A1", sheets[0].name));

  // The sheet goes away between the run and the frame.
  EXPECT_TRUE(
      std::holds_alternative<ops::Done>(h.run(QuilloOperation::RevealSheet{target.identity})));
  // Deletes the target through dispatch, between the run and the frame. The frame then reports the
  // missing sheet and stays on sheet 0.
  dispatch_quillo_action(h.app.dispatch_state(), h.doc(),
                         QuilloAction{action::DeleteSheet{sheets.size() - 1, target.identity}});
  h.poll();
  EXPECT_EQ(h.app.status_line().message(), "That sheet no longer exists");
  EXPECT_EQ(h.app.projection().active_sheet(), 0u);
}

}  // namespace
}  // namespace quillo
