/*
 * Tests how ActionArgs stores named texts, how an ActionSpec's policy follows its OperationKind
 * and its builder calls, how a derived input feeds one argument to the handler, and how
 * enforce_operation_type rewrites an action's kind.
 */
#include <gtest/gtest.h>

#include "runtime/actions/action_spec.h"
#include "runtime/actions/params.h"

namespace zarn::actions {
namespace {

// The payload is the text's bytes, so tests can read it back with payload_text.
EncodedAction echo(std::string_view text) {
  return {"test.kind", bytes_of(text)};
}

TEST(ActionArgs, NamedTextsReplaceEarlierValues) {
  ActionArgs args;
  EXPECT_FALSE(args.text("value").has_value());
  args.set_text("value", "a").set_text("path", "").set_text("value", "b");
  EXPECT_EQ(args.text("value"), "b");
  EXPECT_EQ(args.text("path"), "");  // present but empty differs from absent
  // Names are matched case-sensitively: "Value" does not find "value".
  EXPECT_FALSE(args.text("Value").has_value());
}

TEST(ActionSpec, PolicyFollowsTheOperationKind) {
  EXPECT_EQ(operation_kind_name(OperationKind::Document), "Document");
  EXPECT_EQ(operation_kind_name(OperationKind::Effect), "Effect");
  EXPECT_EQ(operation_kind_name(OperationKind::View), "View");

  const ActionSpec edit("delete", "Delete", OperationKind::Document, constant_handler(echo("x")));
  // A Document action mutates the document but stays in process and is not destructive unless
  // marked.
  EXPECT_TRUE(edit.policy().mutates_document);
  EXPECT_FALSE(edit.policy().leaves_process);
  EXPECT_FALSE(edit.is_destructive());

  ActionSpec effect("export", "Export", OperationKind::Effect, constant_handler(echo("x")));
  // Builder calls chain on a non-const spec and are read back below. An Effect leaves the process
  // but does not mutate the document.
  effect.destructive().execution(Execution::Deferred).returns(Returns::Outcome).document_action(1);
  EXPECT_TRUE(effect.is_destructive());
  EXPECT_TRUE(effect.policy().leaves_process);
  EXPECT_FALSE(effect.policy().mutates_document);
  EXPECT_EQ(effect.policy().execution, Execution::Deferred);
  EXPECT_EQ(effect.policy().returns, Returns::Outcome);
  EXPECT_EQ(effect.document_action_flag(), 1);

  const ActionSpec view("open", "Open", OperationKind::View, constant_handler(echo("x")));
  // A View action keeps the default policy.
  EXPECT_EQ(view.policy(), ActionPolicy{});
}

TEST(ActionSpec, DerivedInputReadsItsOwnArgument) {
  // derive_input returns the input description and a handler that passes the argument named
  // "value" to echo.
  auto [input, handler] = derive_input({"value", "Name"}, echo, "sheet name…");
  EXPECT_EQ(input, (ActionInput{"value", "Name", "sheet name…"}));
  const ActionSpec action_spec("rename", "Rename", OperationKind::Document, handler, input);

  ActionArgs args;
  EXPECT_EQ(action_spec.invoke(args).payload_text(), "");  // absent reads as the empty text
  args.set_text("other", "ignored");
  EXPECT_EQ(action_spec.invoke(args).payload_text(), "");
  args.set_text("value", "Budget");
  EXPECT_EQ(action_spec.invoke(args).payload_text(), "Budget");

  // Copies share the handler.
  const ActionSpec copy = action_spec;
  EXPECT_EQ(copy.invoke(args), action_spec.invoke(args));
}

TEST(ActionSpec, EnforceOperationTypeHandsBackTheGivenType) {
  const EncodedAction same = enforce_operation_type({"op.kind", bytes_of("1")}, "op.kind");
  EXPECT_EQ(same, (EncodedAction{"op.kind", bytes_of("1")}));
  // A different kind is replaced by the given one, while the payload bytes are kept.
  const EncodedAction other = enforce_operation_type({"edit.kind", bytes_of("1")}, "op.kind");
  EXPECT_EQ(other.kind, "op.kind");
  EXPECT_EQ(other.payload_text(), "1");
}

}  // namespace
}  // namespace zarn::actions
