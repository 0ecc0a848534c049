#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/clipboard_commands.h"
#include "app/sheet_commands.h"
#include "app_fixture.h"
#include "doc/doc_cells.h"
#include "runtime/ui/clipboard.h"

namespace quillo::testing {
namespace {

namespace clip = zarn::ui::text_selection;

// A fresh in-memory clipboard per test, restored afterwards.
struct ClipboardTest : ::testing::Test {
  std::shared_ptr<clip::MemoryClipboard> board = std::make_shared<clip::MemoryClipboard>();
  std::shared_ptr<clip::Clipboard> previous = clip::set_clipboard(board);
  ~ClipboardTest() override { clip::set_clipboard(previous); }

  static void set_inputs(AppFixture& f, std::vector<CellInputEntry> cells, std::size_t sheet = 0) {
    f.dispatch(new_set_cells_action(sheet, *doc_sheet_identity(f.doc, sheet), std::move(cells)));
    f.app.refresh_after_change(f.doc);
  }
};

TEST_F(ClipboardTest, CopyPutsOneLineDisplayTextsOnTheClipboardAndLeavesTheDocument) {
  AppFixture f;
  set_inputs(f, {{1, 1, "=1+1", std::nullopt},
                 {2, 1, "a\tb\nc\rd", std::nullopt},
                 {1, 2, "1234.5", NumberFormat::of_currency(Currency::EUR)}});
  const auto heads = f.doc.heads();
  f.grid().select_cell_range(1, 1, 2, 2);
  f.app.run(f.doc, copy_or_cut_selection, true);
  EXPECT_EQ(board->text(), "2\ta b c d\n1.234,50 €\t");
  EXPECT_EQ(f.app.status_line().message(), "Cut B2:C3");
  EXPECT_EQ(f.doc.heads(), heads);  // a cut waits for its paste
  ASSERT_TRUE(f.app.remembered_copy());
  EXPECT_EQ(f.app.remembered_copy()->block[0][0].raw, "=1+1");
  EXPECT_EQ(f.app.remembered_copy()->block[1][0].format, NumberFormat::of_currency(Currency::EUR));
  EXPECT_TRUE(f.app.remembered_copy()->cut);

  // Several ranges copy their bounding block and name its top-left cell.
  f.grid().select_cell_range(3, 3, 3, 3);
  f.grid().add_selection_range(1, 1, 1, 1);
  f.app.run(f.doc, copy_or_cut_selection, false);
  EXPECT_EQ(f.app.status_line().message(), "Copied bounding range B2");
  EXPECT_EQ(board->text(), "2\ta b c d\t\n1.234,50 €\t\t\n\t\t");
}

// Clipboard text that a paste would cut short or garble is refused with the reason, and the
// cells stay as they were.
TEST_F(ClipboardTest, PastesOfTextTooLargeWithANulOrInvalidUtf8AreRefused) {
  struct Case {
    std::string text;
    std::string status;
  };
  const std::size_t over = clip::kMaxClipboardBytes + 1;
  const Case cases[] = {
      {std::string(over, 'x'),
       "Paste refused: the clipboard holds 16.1 MiB; a paste takes at most 16 MiB"},
      {std::string("kept\0lost", 9), "Paste refused: the clipboard text contains a NUL character"},
      {"a\xff\xfe", "Paste refused: the clipboard text is not valid UTF-8"},
      {"\xc3", "Paste refused: the clipboard text is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    AppFixture f;
    const auto heads = f.doc.heads();
    board->set_text(c.text);
    f.app.run(f.doc, paste_clipboard, board->text());
    EXPECT_EQ(f.app.status_line().message(), c.status);
    EXPECT_EQ(f.doc.heads(), heads);
  }
  // Valid UTF-8 still pastes.
  AppFixture f;
  board->set_text("\xc3\xa9t\xc3\xa9");
  f.app.run(f.doc, paste_clipboard, board->text());
  EXPECT_EQ(f.app.status_line().message(), "Pasted into A1");
}

TEST_F(ClipboardTest, HugeSelectionIsRefusedWithoutBeingListed) {
  AppFixture f;
  board->set_text("before");
  f.grid().select_cell_range(0, 0, kGridColumns - 1, kGridRows - 1);
  f.app.run(f.doc, copy_or_cut_selection, false);
  EXPECT_EQ(f.app.status_line().message(), "Copy refused: too many cells in one action");
  EXPECT_EQ(board->text(), "before");
  EXPECT_FALSE(f.app.remembered_copy());
}

TEST_F(ClipboardTest, RememberedCopyShiftsFormulasAndTilesWholeMultiples) {
  AppFixture f;
  set_inputs(f, {{0, 0, "=A2", NumberFormat::of(FormatKind::Percent)}});
  f.app.run(f.doc, copy_or_cut_selection, false);

  f.grid().select_cell_range(2, 4, 2, 4);
  DispatchCounter counter;
  f.app.run(f.doc, paste_clipboard, board->text());
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(f.stored_raw(0, 2, 4), "=C6");
  EXPECT_EQ(f.stored_format(0, 2, 4).kind, FormatKind::Percent);
  EXPECT_EQ(f.app.status_line().message(), "Pasted into C5");

  // A 2 x 4 selection takes the 1 x 1 block eight times, each shifted by its own offset; the
  // copy stays remembered and the selection stays as it was.
  f.grid().select_cell_range(2, 4, 3, 7);
  f.app.run(f.doc, paste_clipboard, board->text());
  EXPECT_EQ(f.stored_raw(0, 3, 4), "=D6");
  EXPECT_EQ(f.stored_raw(0, 2, 7), "=C9");
  EXPECT_EQ(f.stored_raw(0, 3, 7), "=D9");
  EXPECT_EQ(f.app.grid().selection().selection_text(), "C5:D8");
  EXPECT_EQ(f.app.status_line().message(), "Pasted into C5:D8");
  EXPECT_TRUE(f.app.remembered_copy());

  // With nothing on the system clipboard the remembered block is still pasted.
  board->clear();
  f.grid().select_cell_range(5, 0, 5, 0);
  f.app.run(f.doc, paste_clipboard, board->text());
  EXPECT_EQ(f.stored_raw(0, 5, 0), "=F2");
}

TEST_F(ClipboardTest, CutMovesOnceThenTheSameTextIsForeign) {
  AppFixture f;
  set_inputs(
      f, {{0, 0, "5", NumberFormat::of_currency(Currency::EUR)}, {0, 1, "=B1+1", std::nullopt}});
  f.grid().select_cell_range(0, 0, 0, 1);
  f.app.run(f.doc, copy_or_cut_selection, true);
  f.grid().select_cell_range(2, 0, 2, 0);
  DispatchCounter counter;
  f.app.run(f.doc, paste_clipboard, board->text());
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(f.stored_raw(0, 0, 0), "");
  EXPECT_EQ(f.stored_raw(0, 0, 1), "");
  EXPECT_EQ(f.stored_format(0, 0, 0), NumberFormat{});
  EXPECT_EQ(f.stored_raw(0, 2, 0), "5");
  EXPECT_EQ(f.stored_raw(0, 2, 1), "=B1+1");  // unshifted
  EXPECT_EQ(f.stored_format(0, 2, 0), NumberFormat::of_currency(Currency::EUR));
  EXPECT_FALSE(f.app.remembered_copy());

  // The clipboard still holds the display texts; they now paste as typed input.
  EXPECT_EQ(board->text(), "5,00 €\n1");
  f.grid().select_cell_range(4, 0, 4, 0);
  f.app.run(f.doc, paste_clipboard, board->text());
  EXPECT_EQ(f.stored_raw(0, 4, 1), "1");
}

TEST_F(ClipboardTest, CutClearsOnlySourceCellsThatStillHoldWhatWasCut) {
  // Pasted on the cut's own sheet (one action) and on another sheet (a second action).
  for (const std::size_t target : {0u, 1u}) {
    SCOPED_TRACE(target);
    AppFixture f({"One", "Two"});
    set_inputs(f, {{0, 0, "a", std::nullopt}, {0, 1, "b", std::nullopt}});
    f.grid().select_cell_range(0, 0, 0, 1);
    f.app.run(f.doc, copy_or_cut_selection, true);
    f.type({{0, 0, "edited"}});
    if (target == 1) f.app.run(f.doc, switch_to_sheet, 1);
    f.grid().select_cell_range(2, 0, 2, 0);
    f.app.run(f.doc, paste_clipboard, board->text());
    EXPECT_EQ(f.stored_raw(target, 2, 0), "a");
    EXPECT_EQ(f.stored_raw(target, 2, 1), "b");
    EXPECT_EQ(f.stored_raw(0, 0, 0), "edited");
    EXPECT_EQ(f.stored_raw(0, 0, 1), "");
  }
}

// A refused paste writes nothing and keeps what was remembered, so a cut can still be pasted.
TEST_F(ClipboardTest, RefusedPasteKeepsTheRememberedBlockAndItsSource) {
  struct Case {
    bool cut;
    CellBounds target;
    std::string status;  // the start of what the status line says
  };
  const Case cases[] = {
      // The second row of the block would land past the grid's last row.
      {true, {0, kGridRows - 1, 0, kGridRows - 1}, "Paste refused: "},
      // Tiles of the block over a whole column are more than one action carries.
      {false, {3, 0, 3, kGridRows - 1}, "Paste refused: too many cells in one action"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    AppFixture f;
    set_inputs(f, {{0, 0, "a", std::nullopt}, {0, 1, "b", std::nullopt}});
    f.grid().select_cell_range(0, 0, 0, 1);
    f.app.run(f.doc, copy_or_cut_selection, c.cut);
    const auto heads = f.doc.heads();
    f.grid().select_cell_range(c.target.first_col, c.target.first_row, c.target.last_col,
                               c.target.last_row);
    f.app.run(f.doc, paste_clipboard, board->text());
    EXPECT_TRUE(f.app.status_line().message().starts_with(c.status))
        << f.app.status_line().message();
    EXPECT_EQ(f.doc.heads(), heads);
    EXPECT_EQ(f.stored_raw(0, 0, 0), "a");
    EXPECT_EQ(f.stored_raw(0, 0, 1), "b");
    ASSERT_TRUE(f.app.remembered_copy());
    EXPECT_EQ(f.app.remembered_copy()->cut, c.cut);
  }
}

TEST_F(ClipboardTest, ForeignTextIsParsedLikeTypedInputAndSelected) {
  AppFixture f;
  set_inputs(f, {{2, 2, "7", NumberFormat::of(FormatKind::Percent)}});
  f.app.run(f.doc, copy_or_cut_selection, false);  // remembered, but the clipboard will differ
  board->set_text("1\t$2\r\n\r\nhello\t\t3\r\n");
  f.grid().select_cell_range(2, 1, 2, 1);
  DispatchCounter counter;
  f.app.run(f.doc, paste_clipboard, board->text());
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(f.stored_raw(0, 2, 1), "1");
  EXPECT_EQ(f.stored_raw(0, 3, 1), "2");
  EXPECT_EQ(f.stored_format(0, 3, 1), NumberFormat::of_currency(Currency::USD));
  EXPECT_EQ(f.stored_raw(0, 2, 2), "");
  EXPECT_EQ(f.stored_format(0, 2, 2), NumberFormat{});  // pasted text resets the format
  EXPECT_EQ(f.stored_raw(0, 2, 3), "hello");
  EXPECT_EQ(f.stored_raw(0, 4, 3), "3");
  // The last line decides the width of the new selection.
  EXPECT_EQ(f.app.grid().selection().selection_text(), "C2:E4");
  EXPECT_EQ(f.app.status_line().message(), "Pasted into C2:E4");
  EXPECT_TRUE(f.app.remembered_copy());
}

TEST_F(ClipboardTest, LastLineWithOneCellSelectsOneColumn) {
  AppFixture f;
  board->set_text("1\t2\r\n3\r\n");
  f.app.run(f.doc, paste_clipboard, board->text());
  EXPECT_EQ(f.stored_raw(0, 0, 0), "1");
  EXPECT_EQ(f.stored_raw(0, 1, 0), "2");
  EXPECT_EQ(f.stored_raw(0, 0, 1), "3");
  EXPECT_EQ(f.app.grid().selection().selection_text(), "A1:A2");
}

TEST_F(ClipboardTest, EmptyOrOversizedClipboardWritesNothing) {
  struct Case {
    std::optional<std::string> text;
    std::string status;
  };
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "1\n";
  const Case cases[] = {
      {std::nullopt, "Clipboard is empty"},
      {"\r\n", "Clipboard is empty"},
      {many, "Paste refused: too many cells in one action"},
      {"x\t" + std::string(40000, 'y'), "Paste refused: cell input is too large"},
  };
  for (const Case& c : cases) {
    AppFixture f;
    board->clear();
    if (c.text) board->set_text(*c.text);
    const auto heads = f.doc.heads();
    DispatchCounter counter;
    f.app.run(f.doc, paste_clipboard, board->text());
    EXPECT_EQ(f.app.status_line().message().substr(0, c.status.size()), c.status);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(f.doc.heads(), heads);
    EXPECT_EQ(f.app.grid().selection().selection_text(), "A1");
  }
}

}  // namespace
}  // namespace quillo::testing
