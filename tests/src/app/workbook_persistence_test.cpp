/*
 * Tests for WorkbookPersistence inside a scoped data home, where the workbook file lives or is
 * missing. The fixture owns a document, a dispatch state and the persistence object, and adding a
 * sheet serves as an edit. A run must follow an order: start_load, poll until a step carries
 * load_ended, then mark_ready with the merged heads and the document's heads. Only after that does
 * start_save_if_due judge saves by comparing the document's heads with those saved. A job in
 * flight shows as has_receiver, and the tests poll it down with one-minute wall-clock bounds.
 */
#include "app/workbook_persistence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "poll_fixture.h"
#include "runtime/base/named_thread.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using testing::ScopedDataHome;

struct PersistenceFixture {
  // The destructor body runs before the members are destroyed, so any worker bodies are waited for
  // while persistence and the data home still exist.
  ~PersistenceFixture() { zarn::base::wait_for_worker_bodies(std::chrono::seconds(60)); }

  void edit(std::string_view sheet_name) {
    dispatch_quillo_action(dispatch, doc, new_add_sheet_action(sheet_name));
  }

  // Polls until the step that ends the load, bounded by a minute of wall time.
  std::optional<LoadEnded> wait_for_load() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
      PersistenceStep step = persistence.poll(doc);
      // The first step that reports the load's end is returned. Steps without it are polled past.
      if (step.load_ended) return std::move(step.load_ended);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // On timeout the caller gets nothing, and the callers assert on that.
    return std::nullopt;
  }

  // Polls until no job is in flight.
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (persistence.has_receiver() && std::chrono::steady_clock::now() < deadline) {
      persistence.poll(doc);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Checked after the loop so that a timeout fails the test instead of passing silently.
    ASSERT_FALSE(persistence.has_receiver()) << "the save did not end";
  }

  // The first run's load, which finds no workbook file, then the workbook made ready.
  void load_nothing() {
    ASSERT_TRUE(persistence.start_load(doc.heads()));
    const auto ended = wait_for_load();
    ASSERT_TRUE(ended);
    // No workbook file exists, so nothing was merged and nothing was saved for import.
    EXPECT_FALSE(ended->merged_heads);
    EXPECT_FALSE(ended->saved_to_import);
    // Sets the baseline that later saves are compared against.
    persistence.mark_ready(ended->merged_heads, doc.heads());
  }

  ScopedDataHome home;
  zarn::crdt::Document doc;
  TypedDispatchState dispatch;
  WorkbookPersistence persistence;
};

TEST(WorkbookPersistence, SavesOnlyWhenTheDocumentMovedPastWhatWasSaved) {
  PersistenceFixture f;
  f.load_nothing();
  ASSERT_TRUE(f.persistence.loaded());
  EXPECT_TRUE(f.persistence.file_read());

  // Nothing moved since the workbook became ready: no save, no file.
  EXPECT_FALSE(f.persistence.start_save_if_due(f.doc, false));
  EXPECT_FALSE(f.persistence.has_receiver());
  EXPECT_FALSE(fs::exists(f.home.workbook()));

  // Screenshot runs never save, even after an edit.
  f.edit("Sheet1");
  // The second argument marks a screenshot run.
  EXPECT_FALSE(f.persistence.start_save_if_due(f.doc, true));
  EXPECT_FALSE(f.persistence.has_receiver());

  EXPECT_FALSE(f.persistence.start_save_if_due(f.doc, false));
  EXPECT_TRUE(f.persistence.has_receiver());
  f.settle();
  // After the save, the saved heads match the document, so the next call finds nothing to save.
  EXPECT_EQ(f.persistence.saved_heads(), f.doc.heads());
  EXPECT_TRUE(fs::exists(f.home.workbook()));
  EXPECT_FALSE(f.persistence.start_save_if_due(f.doc, false));
  EXPECT_FALSE(f.persistence.has_receiver());
}

TEST(WorkbookPersistence, BlockedSavesLeaveTheFileAsItIs) {
  PersistenceFixture f;
  f.load_nothing();
  f.edit("Sheet1");
  // The message given when blocking is kept and reported as the blocked status.
  f.persistence.block_saves("kept");
  EXPECT_FALSE(f.persistence.start_save_if_due(f.doc, false));
  EXPECT_FALSE(f.persistence.has_receiver());
  EXPECT_FALSE(fs::exists(f.home.workbook()));
  EXPECT_EQ(f.persistence.blocked_status(), "kept");
}

TEST(WorkbookPersistence, ALoadThatCannotStartSaysSoAndNoSaveReplacesTheFile) {
  PersistenceFixture f;
  // An injected starter that always fails, so the load can never begin.
  f.persistence.use_load_worker_starter(
      [](fs::path, std::uint64_t) -> std::expected<PersistenceReceiver, std::string> {
        return std::unexpected(std::string("no thread"));
      });
  const auto started = f.persistence.start_load(f.doc.heads());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(),
            "Could not start workbook load: no thread; changes will not be saved until the "
            "workbook is read");
  // A failure stamp is recorded, and the file counts as unread.
  EXPECT_TRUE(f.persistence.failure_stamp());
  EXPECT_FALSE(f.persistence.file_read());

  f.persistence.mark_ready(std::nullopt, f.doc.heads());
  f.edit("Sheet1");
  // Even after mark_ready and an edit, no save starts, so an unread workbook file is never
  // replaced.
  f.persistence.start_save_if_due(f.doc, false);
  EXPECT_FALSE(f.persistence.has_receiver());
  EXPECT_FALSE(fs::exists(f.home.workbook()));
}

TEST(WorkbookPersistence, AWorkbookTooLargeToSaveSaysSoOnceAndIsTriedAgainOnlyAfterAChange) {
  PersistenceFixture f;
  f.load_nothing();
  // A file limit of 64, which the one-sheet workbook goes past.
  f.persistence.use_file_limit(64);
  f.edit("Sheet1");
  // Polls the save until a step carries a status, or until the job ends or a minute passes.
  const auto take_status = [&]() -> std::optional<std::string> {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (f.persistence.has_receiver() && std::chrono::steady_clock::now() < deadline) {
      PersistenceStep step = f.persistence.poll(f.doc);
      if (step.status) return step.status;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
  };
  EXPECT_FALSE(f.persistence.start_save_if_due(f.doc, false));
  const auto status = take_status();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->starts_with("Workbook can no longer be saved: the workbook is too large"))
      << *status;
  EXPECT_NE(status->find("export it"), std::string::npos) << *status;
  // The message offers an export and makes no promise that the save will be retried.
  EXPECT_EQ(status->find("retried"), std::string::npos) << *status;
  EXPECT_FALSE(fs::exists(f.home.workbook()));

  // Past the retry wait, the same document is not serialised again, and a close does not wait
  // for a save that cannot come; it says what is lost.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_FALSE(f.persistence.start_save_if_due(f.doc, false));
  EXPECT_FALSE(f.persistence.has_receiver());
  // The heads have not changed since the failed attempt, so no save is possible and a close can
  // explain what is lost.
  EXPECT_FALSE(f.persistence.save_possible(f.doc.heads()));
  const auto why = f.persistence.why_unsaveable(f.doc.heads());
  ASSERT_TRUE(why);
  EXPECT_TRUE(why->starts_with("the workbook can no longer be saved")) << *why;

  // A change is tried once more.
  f.edit("Sheet2");
  // A new edit moves the heads, which makes a save possible again and lets one start.
  EXPECT_TRUE(f.persistence.save_possible(f.doc.heads()));
  EXPECT_FALSE(f.persistence.start_save_if_due(f.doc, false));
  EXPECT_TRUE(f.persistence.has_receiver());
  f.settle();
}

}  // namespace
}  // namespace quillo
