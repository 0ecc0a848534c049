/*
 * Runs the real save and load workers on background threads against a test directory. Each must
 * send exactly one result and then close its channel, and a save must still write the file when
 * its receiver has been dropped. Results are checked with the same matching rule the UI uses.
 */
#include "persist/persistence_workers.h"

#include <gtest/gtest.h>

#include "persist/persistence_schedule.h"
#include "persist_fixture.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using zarn::crdt::Document;
using zarn::crdt::ObjId;

class PersistenceWorkersTest : public testing::TempDirTest {
 protected:
  // Mirrors the data-directory layout, so the save worker must create the intermediate
  // directories.
  fs::path workbook() const { return root_ / "zarn" / "quillo" / "workbook.automerge"; }
  // Save jobs run on this serial worker; the load worker below is started without one.
  zarn::base::SerialWorker saver_{"test-save"};
};

TEST_F(PersistenceWorkersTest, SaveThenLoadWorkersEachSendExactlyOneResult) {
  Document doc;
  ASSERT_TRUE(doc.put(ObjId::root(), "0,0", std::string("=1+1")));
  doc.commit();
  const Heads heads = doc.heads();

  auto save_receiver = start_workbook_save_worker(saver_, workbook(), doc.snapshot(), heads, 1);
  ASSERT_TRUE(save_receiver);
  auto saved = testing::wait_for(*save_receiver);
  ASSERT_TRUE(std::holds_alternative<PersistenceResult>(saved));
  const auto& saved_result = std::get<PersistenceResult>(saved);
  // The result carries generation 1 and the saved heads, so it matches a PendingSave built from
  // them.
  EXPECT_EQ(match_persistence_result(PendingSave{1, heads}, saved_result), ResultMatch::Matches);
  const auto& saved_message = std::get<PersistenceResult::Saved>(saved_result.message);
  EXPECT_TRUE(saved_message.result);
  // After its one message the sender is gone, so the next poll reports Disconnected, not Waiting.
  EXPECT_TRUE(std::holds_alternative<zarn::base::Disconnected>(save_receiver->try_receive()));

  auto load_receiver = start_workbook_load_worker(workbook(), 2);
  ASSERT_TRUE(load_receiver);
  auto loaded = testing::wait_for(*load_receiver);
  ASSERT_TRUE(std::holds_alternative<PersistenceResult>(loaded));
  const auto& loaded_message =
      std::get<PersistenceResult::Loaded>(std::get<PersistenceResult>(loaded).message);
  EXPECT_EQ(loaded_message.generation, 2u);
  ASSERT_TRUE(std::holds_alternative<LoadedWorkbook>(loaded_message.result));
  EXPECT_EQ(std::get<LoadedWorkbook>(loaded_message.result).heads, heads);
  EXPECT_TRUE(std::holds_alternative<zarn::base::Disconnected>(load_receiver->try_receive()));
}

TEST_F(PersistenceWorkersTest, SaveFinishesWhenTheReceiverIsAlreadyGone) {
  Document doc;
  ASSERT_TRUE(doc.put(ObjId::root(), "k", std::string("v")));
  doc.commit();
  { auto dropped = start_workbook_save_worker(saver_, workbook(), doc.snapshot(), doc.heads(), 1); }

  // Nothing waits for the worker; it writes the file and its send fails quietly.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // With no channel to wait on, the test polls for the file to appear, up to the same 30-second
  // limit.
  while (!fs::exists(workbook()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(fs::exists(workbook()));
  // The rename is atomic, so a file that exists is complete.
  const std::string bytes = read(workbook());
  auto reloaded =
      Document::load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->heads(), doc.heads());
}

}  // namespace
}  // namespace quillo
