/*
 * Tests the installed clipboard and the file-chooser portal. A clipboard read goes through
 * clipboard_read and paste_text_repaired, which turns the raw text into nothing, repaired text or
 * a refusal message. set_clipboard swaps the installed clipboard and returns the previous one for
 * restoring. portal::send hands a request to the installed FileChooser on a thread named from the
 * request. The returned PickReceiver is polled with try_receive until it yields one answer, after
 * which it reports Disconnected.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "runtime/ui/clipboard.h"
#include "runtime/ui/portal.h"

namespace zarn::ui {
namespace {

// What a read of the installed clipboard answers, made ready for a paste into edited text.
std::expected<std::optional<std::string>, std::string> pasted() {
  // The memory clipboard answers synchronously, so the read has already arrived and take() can be
  // called at once.
  auto read = text_selection::clipboard_read();
  EXPECT_TRUE(read->arrived());  // the in-memory clipboard answers at once
  return text_selection::paste_text_repaired(read->take());
}

TEST(Clipboard, CopiesAndPastesThroughTheInstalledClipboard) {
  auto memory = std::make_shared<text_selection::MemoryClipboard>();
  auto previous = text_selection::set_clipboard(memory);
  // An empty clipboard pastes as an empty optional, not as an error.
  EXPECT_EQ(pasted(), std::nullopt);
  // Tabs and newlines survive the copy and the paste unchanged.
  EXPECT_TRUE(text_selection::clipboard_copy("2\tB\n3\t4"));
  EXPECT_EQ(pasted(), "2\tB\n3\t4");
  // Foreign bytes are repaired on the way in.
  memory->set_text("ok\xff");
  EXPECT_EQ(pasted(), "ok\uFFFD");
  // Too large to paste: refused with its size and the limit.
  memory->set_text(std::string(text_selection::kMaxClipboardBytes + 1, 'x'));
  // One byte over kMaxClipboardBytes is refused, and the refusal text is compared verbatim.
  EXPECT_EQ(
      pasted(),
      std::unexpected(std::string("the clipboard holds 16.1 MiB; a paste takes at most 16 MiB")));
  // Restores the clipboard installed before the test so later tests see it. Only EXPECTs precede
  // this line, so it runs even when one of them fails.
  text_selection::set_clipboard(previous);
}

// Answers from a script and records what it was asked, as a system chooser would be.
class ScriptedChooser final : public portal::FileChooser {
 public:
  explicit ScriptedChooser(portal::PickAnswer answer) : answer_(std::move(answer)) {}
  portal::PickAnswer pick(const portal::PickRequest& request) override {
    // pick runs on the portal's thread while thread_name() is read from the test thread, so both
    // take the mutex.
    std::lock_guard lock(mutex_);
    // Sixteen bytes hold the longest thread name the platform keeps, 15 bytes, plus its
    // terminator.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    thread_name_ = name;
    title_ = request.title;
    return answer_;
  }
  std::string thread_name() {
    std::lock_guard lock(mutex_);
    return thread_name_;
  }

 private:
  std::mutex mutex_;
  portal::PickAnswer answer_;
  std::string thread_name_;
  std::string title_;
};

portal::Received wait_for_answer(portal::PickReceiver& receiver) {
  // Polls up to 500 times, 5 ms apart, for about 2.5 seconds in all, and returns Waiting if no
  // answer came by then.
  for (int i = 0; i < 500; ++i) {
    portal::Received got = receiver.try_receive();
    if (!std::holds_alternative<portal::Waiting>(got)) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return portal::Waiting{};
}

portal::PickRequest import_request() {
  portal::PickRequest request;
  request.title = "Import spreadsheet";
  request.accept_label = "Import";
  request.thread_name = "quillo-portal-import";
  request.filters = {portal::FileFilter("CSV").glob("*.csv"), portal::FileFilter::all_files()};
  return request;
}

TEST(Portal, DeliversOneAnswerOnANamedThreadThenReportsDisconnected) {
  auto chooser = std::make_shared<ScriptedChooser>(portal::Chosen{"/tmp/in.csv"});
  portal::set_file_chooser(chooser);
  portal::PickReceiver receiver = portal::send(import_request());
  portal::Received got = wait_for_answer(receiver);
  auto* answer = std::get_if<portal::PickAnswer>(&got);
  ASSERT_NE(answer, nullptr);
  ASSERT_TRUE(std::holds_alternative<portal::Chosen>(*answer));
  EXPECT_EQ(std::get<portal::Chosen>(*answer).path, "/tmp/in.csv");
  // The requested 20-byte thread name keeps only its first 15 bytes.
  EXPECT_EQ(chooser->thread_name(), "quillo-portal-i");  // cut to 15 bytes
  // One send delivers one answer; the next poll reports the sender gone.
  EXPECT_TRUE(std::holds_alternative<portal::Disconnected>(receiver.try_receive()));
  // Clears the installed chooser so the next test starts without one.
  portal::set_file_chooser(nullptr);
}

TEST(Portal, WithoutAChooserTheRequestFails) {
  // Even with no chooser installed, the send still delivers an answer, Failed, instead of leaving
  // the receiver waiting.
  portal::set_file_chooser(nullptr);
  portal::PickReceiver receiver = portal::send(import_request());
  portal::Received got = wait_for_answer(receiver);
  auto* answer = std::get_if<portal::PickAnswer>(&got);
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(std::holds_alternative<portal::Failed>(*answer));
}

TEST(Portal, FiltersCarryTheirLabelAndPatterns) {
  auto filter = portal::FileFilter("Excel workbook").glob("*.xlsx");
  EXPECT_EQ(filter.label(), "Excel workbook");
  EXPECT_EQ(filter.globs(), (std::vector<std::string>{"*.xlsx"}));
  // all_files matches every name with the single glob "*".
  EXPECT_EQ(portal::FileFilter::all_files().globs(), (std::vector<std::string>{"*"}));
}

}  // namespace
}  // namespace zarn::ui
