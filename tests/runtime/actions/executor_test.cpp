/*
 * Tests dispatch_by_with_context against a fake document. On success it commits earlier pending
 * writes first, then commits the action's writes as one change labelled by the context, and
 * delivers the action on the transport. A refusal or a failed commit leaves nothing pending and
 * delivers nothing. A transient action is committed but not delivered. It also tests that
 * ActionRegistry decodes by kind, reports unknown kinds, and releases a decoder when another is
 * registered for the same kind.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/actions/executor.h"
#include "runtime/actions/registry.h"

namespace zarn::actions {
namespace {

// A document of committed changes and uncommitted writes, enough to see what the executor does.
struct FakeDocument {
  // Each committed change is the pending list at commit time; its message sits at the same index
  // in messages.
  std::vector<std::vector<int>> changes;
  std::vector<std::string> messages;
  std::vector<int> pending;
  bool fail_commit = false;

  // Commits only when something is pending, so an empty pending list adds no change.
  std::expected<void, std::string> commit_pending() {
    if (!pending.empty()) return commit_change("pending");
    return {};
  }
  std::expected<void, std::string> commit_change(std::string_view message) {
    // Fails before touching state, so pending stays filled unless roll_back runs.
    if (fail_commit) return std::unexpected(std::string("storage full"));
    changes.push_back(std::move(pending));
    messages.emplace_back(message);
    pending.clear();
    return {};
  }
  void roll_back() { pending.clear(); }
  // Heads are counted as committed changes; the receipt reports the count before and after the
  // action.
  std::size_t heads() const { return changes.size(); }
};

// Writes its values, then refuses when told to (a refusal after writing must leave no trace).
class WriteAction final : public TypedAction<FakeDocument> {
 public:
  WriteAction(std::vector<int> values, bool refuse, bool transient = false)
      : values_(std::move(values)), refuse_(refuse), transient_(transient) {}
  std::string debug_text() const override { return "WriteAction"; }
  // Values go to pending before the refusal check, so a refused action leaves writes that must be
  // discarded.
  std::expected<void, ActionError> apply(FakeDocument& document) override {
    for (int v : values_) document.pending.push_back(v);
    if (refuse_) return std::unexpected(ActionError::refused("value is refused"));
    return {};
  }
  bool is_transient() const override { return transient_; }

 private:
  std::vector<int> values_;
  bool refuse_;
  bool transient_;
};

// An arbitrary actor id, checked to arrive unchanged with the delivered action.
const Bytes kActor = {0xAB, 0xCD};

TEST(Executor, SuccessCommitsExactlyOneChangeAndPublishes) {
  FakeDocument document;
  document.pending = {7};  // written outside any action: sealed first, on its own
  WriteAction action({1, 2}, false);
  LocalTransport transport;
  auto receipt = dispatch_by_with_context(document, action, {"test", bytes_of("{}")}, transport,
                                          kActor, ActionContext("Write"));
  ASSERT_TRUE(receipt.has_value());
  // The outside write was committed first, making one head; the action's own change then makes
  // two.
  EXPECT_EQ(receipt->heads_before, 1u);
  EXPECT_EQ(receipt->heads_after, 2u);
  EXPECT_EQ(document.changes, (std::vector<std::vector<int>>{{7}, {1, 2}}));
  EXPECT_EQ(document.messages.back(), "Write");
  ASSERT_EQ(transport.delivered().size(), 1u);
  EXPECT_EQ(transport.delivered()[0].action.kind, "test");
  EXPECT_EQ(transport.delivered()[0].actor, kActor);
  EXPECT_EQ(transport.delivered()[0].context.label, "Write");
}

TEST(Executor, RefusalAndDocumentErrorsLeaveTheDocumentUnchanged) {
  FakeDocument document;
  LocalTransport transport;
  WriteAction refused({1}, true);
  auto result = dispatch_by_with_context(document, refused, {"test", {}}, transport, kActor,
                                         ActionContext("Write"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), ActionError::refused("value is refused"));
  EXPECT_TRUE(document.changes.empty());
  EXPECT_TRUE(document.pending.empty());

  // From here every commit fails, so even an accepted action ends in a document error.
  document.fail_commit = true;
  WriteAction accepted({1}, false);
  result = dispatch_by_with_context(document, accepted, {"test", {}}, transport, kActor,
                                    ActionContext("Write"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), ActionError::document("storage full"));
  EXPECT_TRUE(document.pending.empty());
  EXPECT_TRUE(transport.delivered().empty());
}

TEST(Executor, TransientActionsAreAppliedButNotPublished) {
  FakeDocument document;
  LocalTransport transport;
  WriteAction action({3}, false, true);
  ASSERT_TRUE(dispatch_by_with_context(document, action, {"test", {}}, transport, kActor, {}));
  // The transient action's write is still committed as one change.
  EXPECT_EQ(document.changes.size(), 1u);
  EXPECT_TRUE(transport.delivered().empty());
}

TEST(ActionRegistry, DecodesByKindAndReplacesEarlierDecoders) {
  ActionRegistry<FakeDocument> registry;
  auto unknown = registry.decode({"test", {}});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), ActionError::unknown_type("test"));

  auto first_state = std::make_shared<int>(1);
  std::weak_ptr<int> first_alive = first_state;
  // The first decoder owns a shared int; the weak pointer shows whether the registry dropped it
  // when it was replaced.
  registry.register_decoder("test", [state = std::move(first_state)](std::span<const uint8_t>) {
    return ActionRegistry<FakeDocument>::Decoded(
        std::make_unique<WriteAction>(std::vector<int>{*state}, false));
  });
  registry.register_decoder(
      "test", [](std::span<const uint8_t> bytes) -> ActionRegistry<FakeDocument>::Decoded {
        // An empty payload is a decode error; otherwise each byte becomes one written value.
        if (bytes.empty()) return std::unexpected(ActionError::decode("test", "empty"));
        return std::make_unique<WriteAction>(std::vector<int>(bytes.begin(), bytes.end()), false);
      });
  // Registering the same kind twice keeps a single entry.
  EXPECT_EQ(registry.size(), 1u);
  EXPECT_TRUE(first_alive.expired());  // the replaced decoder was released

  auto decoded = registry.decode({"test", Bytes{5, 6}});
  ASSERT_TRUE(decoded.has_value());
  FakeDocument document;
  ASSERT_TRUE((*decoded)->apply(document));
  EXPECT_EQ(document.pending, (std::vector<int>{5, 6}));
  EXPECT_EQ(registry.decode({"test", {}}).error(), ActionError::decode("test", "empty"));
}

}  // namespace
}  // namespace zarn::actions
