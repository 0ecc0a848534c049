/*
 * Tests EditCore, which keeps an anchor and a caret as UTF-8 byte offsets. Its edits come back as
 * Edit values instead of changing the text. The caller applies each Edit with apply_edit and then
 * clamps the core against the new text, as Editor does. Offsets that fall inside a character snap
 * to its start, and inserted bad bytes become U+FFFD.
 */
#include "runtime/ui/text_edit.h"

#include <gtest/gtest.h>

namespace zarn::ui::text_edit {
namespace {

// An editor as the grid keeps one: its own text plus the core, edits applied as answered.
struct Editor {
  std::string text;
  EditCore core;
  // The edit is applied before the clamp, so the clamp sees the new length and never leaves the
  // caret past the end.
  void apply(const Edit& e) {
    apply_edit(text, e);
    core.clamp(text);
  }
};

TEST(EditCore, InsertAndDeleteOnMultiByteText) {
  // The caret at size() sits after the two-byte é; inserting the three-byte € then moves it to 8.
  Editor ed{"caf\u00e9"};  // é is two bytes
  ed.core.set_caret(ed.text, ed.text.size(), false);
  ed.apply(ed.core.insert(ed.text, "\u20ac"));  // € is three bytes
  EXPECT_EQ(ed.text, "caf\u00e9\u20ac");
  EXPECT_EQ(ed.core.caret(), ed.text.size());

  ed.apply(ed.core.delete_backward(ed.text, false));
  EXPECT_EQ(ed.text, "caf\u00e9");
  ed.apply(ed.core.delete_backward(ed.text, false));
  EXPECT_EQ(ed.text, "caf");
  ed.core.set_caret(ed.text, 0, false);
  ed.apply(ed.core.delete_forward(ed.text, false));
  EXPECT_EQ(ed.text, "af");
  EXPECT_EQ(ed.core.caret(), 0u);
  // Nothing before the caret: no edit.
  EXPECT_TRUE(ed.core.delete_backward(ed.text, false).is_noop());
  ed.core.set_caret(ed.text, ed.text.size(), false);
  EXPECT_TRUE(ed.core.delete_forward(ed.text, false).is_noop());
}

TEST(EditCore, OffsetsInsideACharacterSnapToItsStart) {
  std::string text = "a\u00e9b";  // bytes: a, C3, A9, b
  EditCore core;
  // Offset 2 is the second byte of é, so the anchor snaps to 1; 99 is clamped to the text size of
  // 4.
  core.set_selection(text, 2, 99);
  EXPECT_EQ(core.anchor(), 1u);
  EXPECT_EQ(core.caret(), text.size());
  // Clamping against the four-byte text moves the anchor from 7 to 4 and snaps the caret from 2,
  // inside é, to 1.
  EditCore stale(7, 2);  // offsets of a longer text
  stale.clamp(text);
  EXPECT_EQ(stale.anchor(), 4u);
  EXPECT_EQ(stale.caret(), 1u);
}

TEST(EditCore, InsertReplacesTheSelectionAndRepairsBadBytes) {
  Editor ed{"=SUM(A1:B2)"};
  // Bytes 5 to 10 cover "A1:B2". The invalid byte 0xFF in the inserted text becomes the three-byte
  // U+FFFD, and the caret ends after it.
  ed.core.set_selection(ed.text, 5, 10);  // A1:B2
  ed.apply(ed.core.insert(ed.text, "C3\xff"));
  EXPECT_EQ(ed.text, "=SUM(C3\uFFFD)");
  EXPECT_FALSE(ed.core.has_selection());
  EXPECT_EQ(ed.core.caret(), std::string("=SUM(C3\uFFFD").size());
}

TEST(EditCore, DeletingASelectionRemovesItWhicheverWayItRuns) {
  Editor ed{"\u00e0bcd"};
  // The anchor is after the caret, and à is two bytes, so the selection covers bytes 2 to 4, which
  // is "bc".
  ed.core.set_selection(ed.text, 4, 2);
  EXPECT_EQ(ed.core.selected_text(ed.text), "bc");
  ed.apply(ed.core.delete_forward(ed.text, false));
  EXPECT_EQ(ed.text, "\u00e0d");
  EXPECT_EQ(ed.core.caret(), 2u);
}

TEST(EditCore, MotionsCollapseOrExtend) {
  // The bytes are é 0–1, t 2, é 3–4, a space at 5, and "2026" at 6–9, so the end is 10.
  std::string text = "\u00e9t\u00e9 2026";
  struct Case {
    std::size_t anchor, caret;
    Motion motion;
    bool extend;
    std::size_t want_anchor, want_caret;
  };
  const std::size_t end = text.size();
  const Case cases[] = {
      {0, 0, Motion::Right, false, 2, 2},  // over the two-byte é
      {2, 2, Motion::Left, false, 0, 0},          {0, 0, Motion::Right, true, 0, 2},
      {1 + 1, 5, Motion::Left, false, 2, 2},  // a selection collapses to its start
      {2, 5, Motion::Right, false, 5, 5},     // ... or its end
      {2, 5, Motion::Left, true, 2, 3},       // extending moves the caret only
      {3, 3, Motion::Home, true, 3, 0},           {3, 3, Motion::End, false, end, end},
      {end, end, Motion::WordLeft, false, 6, 6},  // to the start of "2026"
      {0, 0, Motion::WordRight, false, 5, 5},     // past "été"
      {end, end, Motion::Right, false, end, end},
  };
  for (const auto& c : cases) {
    EditCore core(c.anchor, c.caret);
    core.move(text, c.motion, c.extend);
    EXPECT_EQ(core.anchor(), c.want_anchor) << int(c.motion) << " from " << c.caret;
    EXPECT_EQ(core.caret(), c.want_caret) << int(c.motion) << " from " << c.caret;
  }
}

TEST(EditCore, WordDeletionStopsAtWordBoundaries) {
  // Deleting a word backward removes only "été" and keeps the "+ " before it; deleting forward
  // from the start removes "=A1".
  Editor ed{"=A1 + \u00e9t\u00e9"};
  ed.core.set_caret(ed.text, ed.text.size(), false);
  ed.apply(ed.core.delete_backward(ed.text, true));
  EXPECT_EQ(ed.text, "=A1 + ");
  ed.core.set_caret(ed.text, 0, false);
  ed.apply(ed.core.delete_forward(ed.text, true));
  EXPECT_EQ(ed.text, " + ");
}

TEST(ApplyEdit, ClampsRangesBeyondTheText) {
  std::string text = "abc";
  // The end 99 is clamped to 3, so only "c" is replaced. A start past the end appends, and a
  // default Edit changes nothing.
  apply_edit(text, Edit{2, 99, "Z"});
  EXPECT_EQ(text, "abZ");
  apply_edit(text, Edit{99, 100, "!"});
  EXPECT_EQ(text, "abZ!");
  apply_edit(text, Edit{});
  EXPECT_EQ(text, "abZ!");
}

}  // namespace
}  // namespace zarn::ui::text_edit
