/*
 * Tests typed dispatch of workbook actions. quillo_action_invocation seals earlier pending work,
 * then applies an action to the document. It asks an installed bound_dispatch follower before
 * applying, and calls report with the heads around the action only when the follower answered with
 * heads. TypedDispatchState keeps the first heads it sees until something resets them. Refused
 * actions, including ones whose text the payload encoding would refuse, return their error and
 * leave the heads unchanged. The registry tests check that registering the namespace twice keeps
 * one decoder, that a decoded action applies like a dispatched one, and how operation payloads
 * decode by kind.
 */
#include "actions/typed_dispatch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/action_context.h"
#include "actions/action_json.h"
#include "doc/doc_cells.h"
#include "runtime/actions/executor.h"
#include "runtime/actions/transport.h"
#include "runtime/base/bound_dispatch.h"
#include "workbook_fixture.h"

namespace quillo::testing {
namespace {

namespace bound_dispatch = zarn::base::bound_dispatch;
using A = QuilloAction;
using bound_dispatch::Heads;
using zarn::crdt::Document;

// Records the calls of the follower hooks in order.
class RecordingFollower final : public bound_dispatch::Follower {
 public:
  // The constructor installs this object as the follower that bound_dispatch calls, and the
  // destructor clears it. The hook therefore lasts only for this object's scope, and a later test
  // starts with no follower.
  explicit RecordingFollower(std::optional<Heads> answer) : answer_(std::move(answer)) {
    bound_dispatch::set_follower(this);
  }
  ~RecordingFollower() override { bound_dispatch::set_follower(nullptr); }

  // Captures the document's heads and its count of pending operations at the moment of the call,
  // then returns the canned answer. A nullopt answer leaves the action unfollowed, and the tests
  // below then expect report never to be called.
  std::optional<Heads> before(const Document& doc) override {
    calls.push_back("before");
    heads_seen_before = doc.heads();
    pending_seen_before = doc.pending_operations();
    return answer_;
  }
  void report(const Document&, const Heads& before, const Heads& after) override {
    calls.push_back("report");
    reported_before = before;
    reported_after = after;
  }

  std::vector<std::string> calls;
  Heads heads_seen_before;
  std::size_t pending_seen_before = 0;
  Heads reported_before;
  Heads reported_after;

 private:
  std::optional<Heads> answer_;
};

// kEdit writes a formula into the first cell of sheet A. kRefused differs only in its text and in
// carrying the format "General", which the apply step rejects with "cell format is invalid".
const A kEdit = A::SetCell{0, kSheetA, 0, 0, "=1+1", std::nullopt};
const A kRefused = A::SetCell{0, kSheetA, 0, 0, "x", "General"};

// The reported before heads and first_heads come from the follower's answer, not from the
// document. Zero pending operations after the call shows the action's writes were committed before
// the report.
TEST(TypedDispatch, FollowedActionReportsTheHeadsAroundIt) {
  auto doc = two_sheet_workbook();
  const Heads toolkit_heads = {zarn::crdt::ChangeHash{7}};
  RecordingFollower follower(toolkit_heads);
  TypedDispatchState state;
  const auto before = doc.heads();
  ASSERT_TRUE(quillo_action_invocation(state, doc, kEdit));

  EXPECT_EQ(follower.calls, (std::vector<std::string>{"before", "report"}));
  EXPECT_EQ(follower.heads_seen_before, before);
  EXPECT_EQ(follower.reported_before, toolkit_heads);
  EXPECT_EQ(follower.reported_after, doc.heads());
  EXPECT_NE(doc.heads(), before);
  EXPECT_EQ(doc.pending_operations(), 0u);
  EXPECT_EQ(doc_read_cell_input(doc, 0, 0, 0), "=1+1");
  EXPECT_EQ(state.first_heads, toolkit_heads);
}

// With no follower installed, typed_action_before yields nullopt and first_heads falls back to the
// document's heads before the first dispatch. The second dispatch changes the document but does
// not overwrite them. Only after the reset does the third dispatch record its own before heads.
TEST(TypedDispatch, FirstHeadsAreSetOnceUntilTaken) {
  auto doc = two_sheet_workbook();
  EXPECT_EQ(bound_dispatch::typed_action_before(doc), std::nullopt) << "nothing follows by default";
  TypedDispatchState state;
  const auto before_first = doc.heads();
  dispatch_quillo_action(state, doc, kEdit);
  const auto before_second = doc.heads();
  dispatch_quillo_action(state, doc, A::SetCell{0, kSheetA, 1, 0, "2", std::nullopt});
  EXPECT_NE(before_second, doc.heads());
  EXPECT_EQ(state.first_heads, before_first);

  state.first_heads.reset();  // the toolkit takes them
  const auto before_third = doc.heads();
  dispatch_quillo_action(state, doc, A::SetCell{0, kSheetA, 2, 0, "3", std::nullopt});
  EXPECT_EQ(state.first_heads, before_third);
}

// The follower answers nullopt, so it hears only "before". first_heads still records the
// document's heads from before the action.
TEST(TypedDispatch, UnfollowedActionIsNeverReported) {
  auto doc = two_sheet_workbook();
  RecordingFollower follower(std::nullopt);
  TypedDispatchState state;
  const auto before = doc.heads();
  ASSERT_TRUE(quillo_action_invocation(state, doc, kEdit));
  EXPECT_EQ(follower.calls, std::vector<std::string>{"before"});
  EXPECT_EQ(state.first_heads, before);
}

// A refused action returns its error and leaves the earlier first_heads in place. The follower is
// asked but hears no report. The cell written without a commit survives the refusal, because
// earlier work is sealed before the action runs.
TEST(TypedDispatch, RefusalComesBackAndChangesNothing) {
  auto doc = two_sheet_workbook();
  RecordingFollower follower(Heads{});
  TypedDispatchState state;
  state.first_heads = Heads{zarn::crdt::ChangeHash{1}};
  doc_write_cell_input(doc, 0, 5, 5, "uncommitted earlier work");
  const auto result = quillo_action_invocation(state, doc, kRefused);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), action_error("cell format is invalid"));
  EXPECT_EQ(follower.calls, std::vector<std::string>{"before"});
  EXPECT_EQ(state.first_heads, (Heads{zarn::crdt::ChangeHash{1}}));
  // Earlier uncommitted work is sealed before the action, never rolled back with it.
  EXPECT_EQ(doc_read_cell_input(doc, 0, 5, 5), "uncommitted earlier work");
  // With nothing pending any more, a second refused dispatch through dispatch_quillo_action leaves
  // the heads exactly as they were.
  const auto heads = doc.heads();
  dispatch_quillo_action(state, doc, kRefused);
  EXPECT_EQ(doc.heads(), heads);
}

// Text that is not UTF-8 is refused as its encoding would refuse it, deep inside an action as
// well, though the encoded form is not built; nothing is written and no follower hears of it.
TEST(TypedDispatch, TextThatIsNotUtf8IsRefusedBeforeAnyWrite) {
  // Both actions hide bytes that are not UTF-8 inside nested text: one in the second cell of a
  // batch, one in an imported sheet's cell. The expected error is what encode_action_payload
  // reports for the same action, so dispatch and encoder must refuse alike.
  const A bad_cell =
      A::SetCells{0, kSheetA, {{0, 0, "fine", std::nullopt}, {1, 0, "\xC3", std::nullopt}}};
  const A bad_import = action::ImportSheets{{ImportedSheet{
      "Imported", "22222222-2222-4222-8222-222222222222", {{0, 0, "caf\xE9", std::nullopt}}}}};
  for (const A& action : {bad_cell, bad_import}) {
    auto doc = two_sheet_workbook();
    RecordingFollower follower(std::nullopt);
    TypedDispatchState state;
    const auto heads = doc.heads();
    const auto result = quillo_action_invocation(state, doc, action);
    ASSERT_FALSE(result) << action.variant_name();
    EXPECT_EQ(result.error().kind(), zarn::actions::ActionError::Kind::Encode);
    EXPECT_EQ(result.error(), encode_action_payload(std::string(kActionKind), action).error());
    EXPECT_EQ(doc.heads(), heads);
    EXPECT_TRUE(follower.calls.empty());
  }
}

// A stale decoder is registered first under kActionKind. Registering the namespace twice must
// replace it and leave one entry, which decodes kEdit back to an equal, non-transient action
// object.
TEST(TypedDispatch, RegisteringAgainReplacesTheDecoder) {
  QuilloActionRegistry registry;
  registry.register_decoder(std::string(kActionKind), [](std::span<const std::uint8_t>) {
    return QuilloActionRegistry::Decoded(
        std::unexpected(zarn::actions::ActionError::refused("stale decoder")));
  });
  register_quillo_action_namespace(registry);
  register_quillo_action_namespace(registry);
  EXPECT_EQ(registry.size(), 1u);
  const auto encoded = encode_action_payload(std::string(kActionKind), kEdit);
  ASSERT_TRUE(encoded);
  const auto decoded = registry.decode(*encoded);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(dynamic_cast<const QuilloActionObject&>(**decoded).action(), kEdit);
  EXPECT_FALSE((*decoded)->is_transient());

  // A payload that is only the variant name as a JSON string must fail. The failure is a Decode
  // error tagged "quillo.action" whose source text is not empty.
  const auto bare =
      registry.decode({std::string(kActionKind), zarn::actions::bytes_of("\"SetCell\"")});
  ASSERT_FALSE(bare);
  const auto* error = std::get_if<zarn::actions::ActionError::Decode>(&bare.error().value());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->type_id, "quillo.action");
  EXPECT_FALSE(error->source.empty());
}

// The same batch goes two ways. It is applied directly to one document, and it goes through
// encode, registry decode and dispatch_by_with_context with a local transport to a fork of that
// document, passing the fork's actor bytes as a span. Equal raw inputs and formats on sheet 0 show
// both paths write the same cells.
TEST(TypedDispatch, DecodedActionAppliesLikeADispatchedOne) {
  const A action = A::SetCells{0, kSheetA, {{0, 0, "1", "number"}, {1, 0, "=A1*2", std::nullopt}}};
  auto direct = two_sheet_workbook();
  Document decoded_doc = direct.fork();
  TypedDispatchState state;
  ASSERT_TRUE(quillo_action_invocation(state, direct, action));

  QuilloActionRegistry registry;
  register_quillo_action_namespace(registry);
  auto encoded = encode_action_payload(std::string(kActionKind), action);
  ASSERT_TRUE(encoded);
  auto object = registry.decode(*encoded);
  ASSERT_TRUE(object);
  zarn::actions::LocalTransport transport;
  const auto& actor = decoded_doc.actor();
  ASSERT_TRUE(zarn::actions::dispatch_by_with_context(
      decoded_doc, **object, *encoded, transport,
      std::span<const std::uint8_t>(actor.data(), actor.size()), describe_quillo_action(action)));
  EXPECT_EQ(transport.delivered().size(), 1u);

  const auto a = doc_read_sheet(direct, 0, Currency::USD);
  const auto b = doc_read_sheet(decoded_doc, 0, Currency::USD);
  EXPECT_EQ(a.raw_inputs, b.raw_inputs);
  EXPECT_EQ(a.formats, b.formats);
  EXPECT_EQ(b.raw_inputs.size(), 2u);
}

// Payloads of another kind are not parsed at all, so even "not json" gives ForeignOperation. A
// bare variant name decodes under "quillo.operation". Unparsable text returns an error string that
// carries the JSON reader's line position.
TEST(TypedDispatch, OperationDecoding) {
  const auto any = zarn::actions::bytes_of("not json");
  EXPECT_EQ(decode_quillo_operation("quillo.action", any), OperationDecoding(ForeignOperation{}));
  EXPECT_EQ(decode_quillo_operation("quillo.operation",
                                    zarn::actions::bytes_of("\"OpenCommandPalette\"")),
            OperationDecoding(QuilloOperation(QuilloOperation::OpenCommandPalette{})));
  const auto failed = decode_quillo_operation("quillo.operation", any);
  ASSERT_TRUE(std::holds_alternative<std::string>(failed));
  EXPECT_NE(std::get<std::string>(failed).find("line 1"), std::string::npos);
}

}  // namespace
}  // namespace quillo::testing
