#include "app/recalc_build.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "actions/action_constructors.h"
#include "actions/typed_dispatch.h"
#include "app/workbook_projection.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"

namespace quillo {
namespace {

// One sheet holding a chain: A1 = 1 and each cell below it the one above plus one.
struct ChainFixture {
  explicit ChainFixture(std::uint32_t length, std::size_t build_ahead_from = 1)
      : length(length), projection(build_ahead_from) {
    doc_append_sheet(doc, "Chain", "0b5c9b7e-3f0e-4a53-9d1e-6a2f4c1d8e71");
    doc_write_cell_input(doc, 0, 0, 0, "1");
    for (std::uint32_t r = 1; r < length; ++r) {
      doc_write_cell_input(doc, 0, 0, r, fmt::format("=A{}+1", r));
    }
    doc.commit();
  }

  std::string identity() const { return doc_sheet_identity(doc, 0).value_or(std::string()); }

  // Frames until the active sheet's engine is no longer being built.
  void wait_for_build() {
    for (int i = 0; i < 100000 && projection.recalc_building(); ++i) {
      projection.refresh(doc);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::optional<RefreshedSheet> type_head(std::string raw) {
    EXPECT_TRUE(projection.dispatch_cell_writes(
        dispatch, doc, new_set_cells_action(0, identity(), {{0, 0, std::move(raw), {}}})));
    return projection.refresh(doc);
  }

  double tail() const {
    const CellValue* value = projection.active_cells()->value({0, length - 1});
    return value && value->is_number() ? value->as_number() : -1;
  }

  std::uint32_t length;
  zarn::crdt::Document doc;
  TypedDispatchState dispatch;
  WorkbookProjection projection;
};

// A large sheet has its engine before anyone edits it; a small one builds it at its first edit,
// which costs less than starting a worker. Either way the edit is applied in place.
TEST(RecalcBuild, ALargeSheetIsReadyForEditsBeforeTheFirstOne) {
  struct Case {
    std::size_t build_ahead_from;
    bool ready_before_edit;
  };
  for (const Case c : {Case{1, true}, Case{1000, false}}) {
    SCOPED_TRACE(c.build_ahead_from);
    ChainFixture f(200, c.build_ahead_from);
    ASSERT_TRUE(f.projection.refresh(f.doc));
    f.wait_for_build();
    EXPECT_EQ(f.projection.recalc_ready(), c.ready_before_edit);

    const auto edited = f.type_head("10");
    ASSERT_TRUE(edited);
    EXPECT_TRUE(edited->patched_cells);
    EXPECT_TRUE(f.projection.recalc_ready());
    EXPECT_EQ(f.tail(), 209);
  }
}

// The worker reads the derivation while it builds, so an edit must not write it then: the edit
// waits for the engine and is still applied in place (not by reading the whole sheet again),
// and each later one too.
TEST(RecalcBuild, AnEditWhileTheEngineIsBuiltWaitsForItAndPatchesInPlace) {
  ChainFixture f(20000);
  ASSERT_TRUE(f.projection.refresh(f.doc));
  for (const int head : {5, 6, 7}) {
    const auto edited = f.type_head(fmt::format("{}", head));
    ASSERT_TRUE(edited);
    EXPECT_TRUE(edited->patched_cells) << head;
    EXPECT_EQ(f.tail(), head + 19999);
  }
  EXPECT_FALSE(f.projection.recalc_building());
}

// A build for a derivation the document moved on from (here a rename reads the sheet again)
// is never handed to the new one, whose cells lie elsewhere.
TEST(RecalcBuild, ABuildForAnEarlierDerivationIsDropped) {
  ChainFixture f(20000);
  ASSERT_TRUE(f.projection.refresh(f.doc));
  dispatch_quillo_action(f.dispatch, f.doc, new_rename_sheet_action(0, f.identity(), "Renamed"));
  ASSERT_TRUE(f.projection.refresh(f.doc));
  ASSERT_EQ(f.projection.active_sheet_title(), "Renamed");
  EXPECT_TRUE(f.projection.recalc_building());
  f.wait_for_build();
  ASSERT_TRUE(f.projection.recalc_ready());

  ASSERT_TRUE(f.type_head("3"));
  EXPECT_EQ(f.tail(), 20002);
}

std::size_t build_workers_running() {
  std::size_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with("quillo-recalc")) ++count;
  }
  return count;
}

TEST(RecalcBuild, NoWorkerOutlivesItsOwner) {
  {
    ChainFixture f(50000);
    ASSERT_TRUE(f.projection.refresh(f.doc));
    EXPECT_TRUE(f.projection.recalc_building());
  }
  EXPECT_EQ(build_workers_running(), 0u);
}

}  // namespace
}  // namespace quillo
