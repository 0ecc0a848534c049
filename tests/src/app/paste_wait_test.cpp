// A paste from a clipboard another program owns: the text arrives whenever that program has
// sent it, and the paste waits for it with no time limit.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid_editor.h"
#include "runtime/ui/clipboard.h"
#include "window_harness.h"

namespace quillo {
namespace {

namespace clip = zarn::ui::text_selection;
using testing::kControl;
using testing::WindowHarness;
using zarn::ui::event::NamedKey;

// Each read waits until the test answers it; a read dropped before its answer was cancelled.
class SlowClipboard final : public clip::Clipboard {
 public:
  struct Slot {
    bool arrived = false;
    bool dropped = false;
    std::optional<std::string> text;
  };

  bool set_text(std::string_view) override { return true; }
  std::unique_ptr<clip::ClipboardRead> read_text() override {
    reads.push_back(std::make_shared<Slot>());
    return std::make_unique<Read>(reads.back());
  }
  void answer(std::optional<std::string> text) {
    reads.back()->text = std::move(text);
    reads.back()->arrived = true;
  }

  std::vector<std::shared_ptr<Slot>> reads;

 private:
  class Read final : public clip::ClipboardRead {
   public:
    explicit Read(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    ~Read() override { slot_->dropped = !slot_->arrived; }
    bool arrived() const override { return slot_->arrived; }
    std::optional<std::string> take() override { return std::exchange(slot_->text, std::nullopt); }

   private:
    std::shared_ptr<Slot> slot_;
  };
};

constexpr std::string_view kWaiting = "Waiting for the clipboard… (Escape cancels)";

// A window over one blank sheet whose clipboard answers late; each poll is a frame's.
struct SlowPaste {
  WindowHarness h;
  std::shared_ptr<SlowClipboard> board = std::make_shared<SlowClipboard>();
  SlowPaste() {
    clip::set_clipboard(board);
    h.app.set_screenshot_only(true);  // the workbook is ready at the first poll, never saved
    poll();
  }
  void poll() {
    h.widget().poll_background_work(h.state);
    h.frame();
  }
  std::string status() const { return h.app.status_line().message(); }
};

TEST(PasteWait, TheTextIsPastedOrRefusedWhenItArrivesHoweverLate) {
  struct Case {
    std::string text;
    std::string a1, b1, status;
  };
  const std::size_t huge = 50 * 1000 * 1000;
  const Case cases[] = {
      {"7\t8", "7", "8", "Pasted into A1:B1"},
      {std::string(huge, 'x'), "", "",
       "Paste refused: the clipboard holds 47.7 MiB; a paste takes at most 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SlowPaste p;
    p.h.chr("v", kControl);
    for (int frame = 0; frame < 3; ++frame) p.poll();
    EXPECT_EQ(p.status(), kWaiting);
    EXPECT_EQ(p.h.stored(0, 0), "");
    p.board->answer(c.text);
    p.poll();
    EXPECT_EQ(p.h.stored(0, 0), c.a1);
    EXPECT_EQ(p.h.stored(1, 0), c.b1);
    EXPECT_EQ(p.status(), c.status);
    EXPECT_FALSE(p.board->reads.back()->dropped);
  }
}

// While the text is on its way, a key or a click cancels the paste: Escape does nothing else,
// any other press then does what it always does. The text arriving afterwards goes nowhere.
TEST(PasteWait, AKeyOrAClickMeanwhileCancelsIt) {
  struct Case {
    std::string name;
    std::function<void(WindowHarness&)> press;
    std::optional<std::string> editor_text;  // the editor afterwards, when one is open
    std::string selection;
  };
  const Case cases[] = {
      {"Escape", [](WindowHarness& h) { h.key(NamedKey::Escape); }, std::nullopt, "A1"},
      {"a typed key", [](WindowHarness& h) { h.chr("5"); }, "5", "A1"},
      {"a click", [](WindowHarness& h) { h.click(h.cell(2, 3)); }, std::nullopt, "C4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlowPaste p;
    p.h.chr("v", kControl);
    c.press(p.h);
    EXPECT_TRUE(p.board->reads.back()->dropped);
    EXPECT_EQ(p.h.selection(), c.selection);
    const auto* editor = p.h.app.grid().editor();
    EXPECT_EQ(editor ? std::optional(editor->text()) : std::nullopt, c.editor_text);
    p.board->answer("pasted");
    p.poll();
    EXPECT_EQ(p.h.stored(0, 0), "");
    EXPECT_EQ(p.h.stored(2, 3), "");
  }
  // Escape over an open editor cancels only the paste: the text typed so far stays open.
  SlowPaste p;
  p.h.type("ab");
  p.h.chr("v", kControl);
  p.h.key(NamedKey::Escape);
  EXPECT_EQ(p.status(), "Paste cancelled");
  ASSERT_NE(p.h.app.grid().editor(), nullptr);
  EXPECT_EQ(p.h.app.grid().editor()->text(), "ab");
}

TEST(PasteWait, APasteIntoTheEditorWaitsToo) {
  struct Case {
    std::optional<std::string> text;
    std::string editor_text, status;
  };
  const std::size_t over = clip::kMaxClipboardBytes + 1;
  const Case cases[] = {
      {"c\nd", "abc d", "Pasted"},
      {std::nullopt, "ab", "Clipboard is empty"},
      {std::string(over, 'x'), "ab",
       "Paste refused: the clipboard holds 16.1 MiB; a paste takes at most 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SlowPaste p;
    p.h.type("ab");
    p.h.chr("v", kControl);
    p.poll();
    EXPECT_EQ(p.status(), kWaiting);
    p.board->answer(c.text);
    p.poll();
    ASSERT_NE(p.h.app.grid().editor(), nullptr);
    EXPECT_EQ(p.h.app.grid().editor()->text(), c.editor_text);
    EXPECT_EQ(p.status(), c.status);
  }
}

}  // namespace
}  // namespace quillo
