// Saves hand the save worker a snapshot that shares the running document's history, never a
// copy of it: whatever happened in between (edits, another process's file, a failed save, a load
// that failed), the file each save leaves loads back to the running document.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>

#include "../../runtime/crdt/doc_dump.h"
#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "doc/doc_cells.h"
#include "poll_fixture.h"
#include "runtime/ui/clock.h"

namespace quillo {
namespace {

using testing::PollFixture;
using zarn::crdt::Document;

std::optional<Document> read_workbook(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  auto doc =
      Document::load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

void expect_file_holds_the_document(PollFixture& f) {
  ASSERT_FALSE(f.app.persistence().has_receiver());
  EXPECT_EQ(f.app.persistence().saved_heads(), f.doc().heads());
  auto on_disk = read_workbook(f.home.workbook());
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(on_disk->heads(), f.doc().heads());
  EXPECT_EQ(zarn::crdt::testing::dump(*on_disk), zarn::crdt::testing::dump(f.doc()));
}

enum class Start { SavedWorkbook, NoFile, UnreadableFile };
enum class Step { Edit, AnotherProcessWrites, SaveFails };

TEST(IncrementalSave, EverySaveWritesWhatTheRunningDocumentHolds) {
  const Step steps[] = {Step::Edit,
                        Step::Edit,
                        Step::AnotherProcessWrites,
                        Step::Edit,
                        Step::SaveFails,
                        Step::Edit,
                        Step::AnotherProcessWrites,
                        Step::SaveFails,
                        Step::AnotherProcessWrites,
                        Step::Edit};
  for (const Start start : {Start::SavedWorkbook, Start::NoFile, Start::UnreadableFile}) {
    SCOPED_TRACE(static_cast<int>(start));
    zarn::ui::clock::ManualClock clock(zarn::ui::clock::Instant{} + std::chrono::hours(1));
    zarn::ui::clock::ScopedClock use_clock(clock);
    PollFixture f;
    if (start == Start::SavedWorkbook) {
      Document saved;
      TypedDispatchState dispatch;
      dispatch_quillo_action(dispatch, saved, new_add_sheet_action("Budget"));
      for (std::uint32_t row = 0; row < 50; ++row) doc_write_cell_input(saved, 0, 0, row, "7");
      saved.commit();
      f.write_saved_workbook(saved);
    } else if (start == Start::UnreadableFile) {
      std::filesystem::create_directories(f.home.workbook().parent_path());
      std::ofstream(f.home.workbook()) << "not a workbook";
    }
    f.settle();
    // A file set aside counts as a failure: saves wait out the retry wait first.
    clock.advance(std::chrono::seconds(1));
    std::mt19937 rng(static_cast<unsigned>(start) + 1);
    const auto edit = [&] {
      for (int i = 0; i < 3; ++i) {
        f.app.write_cell_inputs(
            f.doc(), {{static_cast<std::uint32_t>(rng() % 4),
                       static_cast<std::uint32_t>(rng() % 60), std::to_string(rng() % 1000)}});
      }
    };
    for (const Step step : steps) {
      SCOPED_TRACE(static_cast<int>(step));
      if (step == Step::AnotherProcessWrites) {
        // Another process opened the file as it stands and saved an edit of its own.
        auto theirs = read_workbook(f.home.workbook());
        ASSERT_TRUE(theirs);
        Document other = theirs->fork();
        const std::string text = "theirs" + std::to_string(rng() % 1000);
        doc_write_cell_input(other, 0, 5, 0, text);
        other.commit();
        f.write_saved_workbook(other);
        edit();
        f.settle();
        f.poll();
        f.settle();
        EXPECT_EQ(doc_read_cell_input(f.doc(), 0, 5, 0), text);
      } else if (step == Step::SaveFails) {
        // A data folder that is a regular file cannot hold the workbook; the save is retried.
        const auto blocked = f.home.root() / "not-a-directory";
        std::ofstream(blocked) << "x";
        f.home.point_at(blocked);
        edit();
        f.settle();
        EXPECT_TRUE(f.app.status_line().message().starts_with("Could not save workbook: "))
            << f.app.status_line().message();
        f.home.point_at(f.home.root());
        edit();
        clock.advance(std::chrono::seconds(1));
        f.poll();
        f.settle();
        EXPECT_EQ(f.app.status_line().message(), "Workbook saved");
      } else {
        edit();
        f.settle();
      }
      expect_file_holds_the_document(f);
    }
  }
}

}  // namespace
}  // namespace quillo
