#include "app/interchange_jobs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "doc/doc_sheets.h"
#include "runtime/crdt/document.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// A temporary folder, removed with what is left in it.
struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quillo-jobs-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::size_t files() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {}));
  }
  fs::path path;
};

zarn::crdt::Document one_sheet() {
  zarn::crdt::Document doc;
  TypedDispatchState state;
  dispatch_quillo_action(state, doc, new_add_sheet_action("Sheet1"));
  dispatch_quillo_action(
      state, doc,
      new_set_cell_action(0, doc_sheet_identity(doc, 0).value_or(""), 0, 0, "42", std::nullopt));
  return doc;
}

// The worker's answer for the job in flight, waiting for it up to a minute; none when the
// answer was dropped.
std::optional<JobAnswer> wait_for_answer(InterchangeJobs& jobs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (jobs.has_receiver() && std::chrono::steady_clock::now() < deadline) {
    if (auto answer = jobs.take_answer()) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

TEST(InterchangeJobs, OneJobAtATimeAndAWrittenExportStaysStagedUntilTaken) {
  TempDir dir;
  const auto doc = one_sheet();
  InterchangeJobs jobs;
  EXPECT_FALSE(jobs.busy());
  const fs::path destination = dir.path / "out.csv";
  ASSERT_TRUE(jobs.start(doc, InterchangeDirection::Export, InterchangeFormat::Csv, destination, 0,
                         Currency::USD));
  EXPECT_TRUE(jobs.busy());
  EXPECT_FALSE(jobs.start(doc, InterchangeDirection::Export, InterchangeFormat::Csv,
                          dir.path / "second.csv", 0, Currency::USD));

  auto answer = wait_for_answer(jobs);
  ASSERT_TRUE(answer);
  auto* result = std::get_if<InterchangeResult>(&*answer);
  ASSERT_NE(result, nullptr);
  auto* written = std::get_if<ExportWritten>(&result->outcome);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->destination, destination);
  EXPECT_FALSE(jobs.busy());

  // Staged, the export holds off another job; the destination is only written at commit.
  jobs.stage(std::move(*result));
  EXPECT_TRUE(jobs.busy());
  EXPECT_FALSE(fs::exists(destination));
  const auto staged = jobs.take_staged();
  ASSERT_TRUE(staged);
  EXPECT_EQ(staged->format, InterchangeFormat::Csv);
  const auto* taken = std::get_if<ExportWritten>(&staged->outcome);
  ASSERT_NE(taken, nullptr);
  EXPECT_TRUE(fs::exists(taken->temporary));
  EXPECT_FALSE(jobs.busy());
  EXPECT_FALSE(jobs.take_staged());
}

// Cancelling drops a job wherever it is: its result on arrival, or its staged file at once;
// either way no file is left beside the destination.
TEST(InterchangeJobs, ACancelledExportLeavesNoFileBehind) {
  for (const bool while_running : {true, false}) {
    SCOPED_TRACE(while_running ? "cancelled while running" : "cancelled once staged");
    TempDir dir;
    const auto doc = one_sheet();
    InterchangeJobs jobs;
    ASSERT_TRUE(jobs.start(doc, InterchangeDirection::Export, InterchangeFormat::Csv,
                           dir.path / "out.csv", 0, Currency::USD));
    if (while_running) {
      jobs.cancel_pending();
      EXPECT_EQ(jobs.cancelled_generation(), jobs.running_job());
      EXPECT_FALSE(wait_for_answer(jobs));
      EXPECT_FALSE(jobs.has_receiver());
    } else {
      auto answer = wait_for_answer(jobs);
      ASSERT_TRUE(answer);
      jobs.stage(std::move(std::get<InterchangeResult>(*answer)));
      EXPECT_EQ(dir.files(), 1u);  // the temporary file
      jobs.cancel_pending();
    }
    EXPECT_FALSE(jobs.busy());
    EXPECT_FALSE(jobs.take_staged());
    EXPECT_EQ(dir.files(), 0u);
  }
}

}  // namespace
}  // namespace quillo
