/*
 * Exercises OperationLifecycle on its own. await marks one operation as running, and finish_io and
 * cancel record an outcome only while one is awaited; once it has ended, later calls change
 * nothing. A confirmation counts only for the running id and is used up by take_confirmation. Only
 * a queued import or export can be started from the queue.
 */
#include "app/operation_lifecycle.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

namespace ops = zarn::ui::operation;

TEST(OperationLifecycle, OutcomesEndOnlyTheAwaitedOperation) {
  OperationLifecycle life;
  life.finish_io("late");  // nothing awaited: nothing recorded
  EXPECT_FALSE(life.outcome().has_value());

  // finish_io turns the awaited operation into FailedWith, keeping its id and the quillo.io_failed
  // code.
  life.await({1, 2});
  life.finish_io("disk full");
  EXPECT_FALSE(life.awaiting());
  const auto* failed = std::get_if<ops::FailedWith>(&*life.outcome());
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->id, (ops::OperationId{1, 2}));
  EXPECT_EQ(failed->code, "quillo.io_failed");

  life.cancel("too late");  // the operation has ended already
  EXPECT_TRUE(std::holds_alternative<ops::FailedWith>(*life.outcome()));
}

TEST(OperationLifecycle, ConfirmationCountsOnceAndOnlyForTheRunningOperation) {
  OperationLifecycle life;
  life.await({1, 1});
  life.confirm({2, 2});
  EXPECT_FALSE(life.take_confirmation());
  life.confirm({1, 1});
  EXPECT_TRUE(life.take_confirmation());
  EXPECT_FALSE(life.take_confirmation());
}

TEST(OperationLifecycle, OnlyAnImportOrExportIsStartedFromTheQueue) {
  OperationLifecycle life;
  life.queue({3, 3}, QuilloOperation::ToggleFormulaView{});
  EXPECT_FALSE(life.start_queued_interchange().has_value());
  EXPECT_TRUE(life.queued().has_value());

  // queued() is empty once the export starts, so the view operation queued earlier is no longer
  // held.
  life.queue({4, 4}, QuilloOperation::ExportCsv{"/tmp/out.csv"});
  const auto request = life.start_queued_interchange();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->direction, InterchangeDirection::Export);
  EXPECT_FALSE(life.queued().has_value());
  EXPECT_TRUE(life.awaiting());
  EXPECT_EQ(life.running_id(), (ops::OperationId{4, 4}));
}

}  // namespace
}  // namespace quillo
