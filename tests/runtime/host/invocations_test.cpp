// The host's runner for palette invocations: a document action of a registered kind is applied
// through the executor, and one that does not decode or is refused is reported to the widget
// under the command's title.
#include "runtime/host/invocations.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/actions/action_spec.h"
#include "runtime/actions/encoded_action.h"
#include "runtime/crdt/document.h"

namespace zarn::ui::host {
namespace {

// Writes "note" at the root, or refuses after writing.
class NoteAction final : public actions::TypedAction<crdt::Document> {
 public:
  // refuse chooses whether apply fails after its write.
  explicit NoteAction(bool refuse) : refuse_(refuse) {}
  std::string debug_text() const override { return "NoteAction"; }
  std::expected<void, actions::ActionError> apply(crdt::Document& doc) override {
    (void)doc.put(crdt::ObjId::root(), "note", std::string("written"));
    // The write happens before the refusal, yet the case expects no "note" afterwards, so a
    // refused apply must leave the document without its writes.
    if (refuse_) return std::unexpected(actions::ActionError::refused("the note is refused"));
    return {};
  }
  bool is_transient() const override { return false; }

 private:
  bool refuse_;
};

// Hands out one pending invocation and records each refusal as "title | error text" for
// comparison.
class PaletteProbe final : public widget::Widget {
 public:
  std::optional<widget::command_palette::Invocation> take_pending_invocation() override {
    return std::exchange(pending, std::nullopt);
  }
  void invocation_refused(std::string_view what, const actions::ActionError& error) override {
    refusals.push_back(std::string(what) + " | " + error.display_text());
  }
  std::optional<widget::command_palette::Invocation> pending;
  std::vector<std::string> refusals;
};

TEST(InvocationRunner, RefusedOrUndecodableActionsAreReportedUnderTheCommandsTitle) {
  struct Case {
    const char* payload;
    bool written;
    std::vector<std::string> refusals;
  };
  const Case cases[] = {
      {"ok", true, {}},
      {"no", false, {"Write note | the note is refused"}},
      {"??", false, {"Write note | could not decode probe.note: not a note"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    state::State state{state::own_document(std::make_unique<crdt::Document>())};
    app::App app{"org.example.Probe"};
    app.action_registry_mut().register_decoder(
        "probe.note",
        [](std::span<const std::uint8_t> payload)
            -> actions::ActionRegistry<crdt::Document>::Decoded {
          const std::string text(payload.begin(), payload.end());
          if (text != "ok" && text != "no") {
            return std::unexpected(actions::ActionError::decode("probe.note", "not a note"));
          }
          return std::make_unique<NoteAction>(text == "no");
        });
    PaletteProbe widget;
    widget::command_palette::CommandEntry entry;
    entry.id = "write";
    entry.title = "Write note";
    // A Document kind sends the payload through the registry's decoder for the type "probe.note",
    // with the case's bytes as the payload.
    entry.action = actions::ActionSpec(
        "write", "Write note", actions::OperationKind::Document,
        actions::constant_handler({"probe.note", actions::bytes_of(c.payload)}));
    widget.pending = widget::command_palette::Invocation{entry, std::nullopt};

    InvocationRunner runner(app);
    // A single call takes the pending invocation and either applies it or reports the failure to
    // the widget.
    runner.run_pending(widget, state);
    EXPECT_EQ(widget.refusals, c.refusals);
    EXPECT_EQ(state.doc().get(crdt::ObjId::root(), "note").has_value(), c.written);
  }
}

}  // namespace
}  // namespace zarn::ui::host
