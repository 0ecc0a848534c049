// What a close keeps that no Return committed: the in-cell editor's text and the rename
// editor's name are written and saved before the close ends, and a file picked in the import
// chooser is taken in and saved.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/menu_commands.h"
#include "app/tab_menu_commands.h"
#include "app_test_seam.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "grid/grid_editor.h"
#include "persist/workbook_load.h"
#include "poll_fixture.h"
#include "runtime/base/one_shot.h"
#include "runtime/ui/portal.h"

namespace quillo {
namespace {

namespace event = zarn::ui::event;

struct Closing : testing::PollFixture {
  Closing() {
    settle();
    app.set_bounds({0, 0, 1280, 800});
  }

  void edit_cell(std::uint32_t col, std::uint32_t row, std::string text) {
    grid().select_cell(col, row);
    begin_edit(grid(), std::move(text));
  }

  // Opens the first sheet's rename editor and types over the name, without Enter.
  void rename_unfinished(const std::string& text) {
    app.run(doc(), apply_tab_menu_item, 0, TabMenuCode::Rename, 0);
    QuilloAppTestSeam::popups(app).tab_rename()->label.handle_event(event::Event::character(text),
                                                                    {});
  }

  // The close's wait: polls until nothing holds it, bounded by a minute of wall time.
  void wait_for_close() {
    widget().close_requested(state);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (widget().background_work_pending(state)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the close never ended";
      poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(widget().unsaved_changes(state), std::nullopt);
  }

  zarn::crdt::Document saved() {
    std::ifstream in(home.workbook(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto doc = decode_workbook(bytes);
    EXPECT_TRUE(doc.has_value());
    return doc ? std::move(*doc) : zarn::crdt::Document();
  }
};

TEST(TypedTextAtClose, TheOpenEditorsAreCommittedAndSavedBeforeTheCloseEnds) {
  {
    SCOPED_TRACE("cell editor");
    Closing f;
    f.edit_cell(2, 0, "9876");
    // Nothing in the document differs from the file yet: a close would end at once.
    ASSERT_FALSE(f.widget().background_work_pending(f.state));
    EXPECT_EQ(f.widget().commit_typed_text(f.state), std::nullopt);
    EXPECT_EQ(f.grid().editor(), nullptr);
    f.wait_for_close();
    EXPECT_EQ(doc_read_cell_input(f.saved(), 0, 2, 0), "9876");
  }
  {
    SCOPED_TRACE("rename editor");
    Closing f;
    f.rename_unfinished("Budget");
    ASSERT_FALSE(f.widget().background_work_pending(f.state));
    EXPECT_EQ(f.widget().commit_typed_text(f.state), std::nullopt);
    EXPECT_FALSE(f.app.popups().tab_rename());
    f.wait_for_close();
    EXPECT_EQ(doc_sheet_names(f.saved()), std::vector<std::string>{"Budget"});
  }
}

TEST(TypedTextAtClose, RefusedTextStaysInItsEditorAndIsNamed) {
  {
    SCOPED_TRACE("cell editor");
    Closing f;
    const std::string huge(32769, 'x');
    f.edit_cell(2, 0, huge);
    const auto heads = f.doc().heads();
    EXPECT_EQ(f.widget().commit_typed_text(f.state),
              "the text typed into C1 was not saved: Edit refused: cell input is too large");
    EXPECT_EQ(f.doc().heads(), heads);
    ASSERT_NE(f.grid().editor(), nullptr);
    EXPECT_EQ(f.grid().editor()->text(), huge);
  }
  {
    SCOPED_TRACE("rename editor");
    Closing f;
    const std::string long_name(101, 'n');
    f.rename_unfinished(long_name);
    const auto heads = f.doc().heads();
    EXPECT_EQ(f.widget().commit_typed_text(f.state),
              "the name typed for sheet Sheet1 was not kept: Rename refused: sheet name is empty, "
              "too long, or contains control characters");
    EXPECT_EQ(f.doc().heads(), heads);
    ASSERT_TRUE(f.app.popups().tab_rename());
    EXPECT_EQ(f.app.popups().tab_rename()->label.edit_text(), long_name);
  }
}

TEST(TypedTextAtClose, TheNameBoxHoldsNothingToKeep) {
  Closing f;
  f.app.run(f.doc(), focus_name_box);
  ASSERT_TRUE(f.app.popups().name_box());
  const auto heads = f.doc().heads();
  EXPECT_EQ(f.widget().commit_typed_text(f.state), std::nullopt);
  EXPECT_EQ(f.doc().heads(), heads);
  EXPECT_FALSE(f.widget().background_work_pending(f.state));
}

TEST(CloseAfterImport, AFilePickedAsTheCloseBeganIsTakenInAndSaved) {
  Closing f;
  const auto source = f.home.root() / "data.csv";
  std::ofstream(source) << "a,b\n1,2\n";
  auto channel = zarn::base::one_shot_channel<zarn::ui::portal::PickAnswer>();
  QuilloAppTestSeam::interchange(f.app).await_chooser(
      ChooserRequest{InterchangeDirection::Import, InterchangeFormat::Csv,
                     zarn::ui::portal::PickReceiver(std::move(channel.receiver))});
  // An open chooser alone keeps no frames running.
  EXPECT_FALSE(f.widget().background_work_pending(f.state));
  f.widget().close_requested(f.state);
  // The close began while the chooser was still up; its answer comes after.
  EXPECT_TRUE(f.widget().background_work_pending(f.state));
  ASSERT_TRUE(std::move(channel.sender).send(zarn::ui::portal::Chosen{source}).has_value());
  f.wait_for_close();
  const auto saved = f.saved();
  EXPECT_EQ(doc_sheet_names(saved), (std::vector<std::string>{"Sheet1", "data"}));
  EXPECT_EQ(doc_read_cell_input(saved, 1, 1, 1), "2");
}

}  // namespace
}  // namespace quillo
