/*
 * Checks, for each ActionError factory, the kind it reports, its display text and its debug text,
 * and that refusal() returns the message only for a refused error.
 */
#include <gtest/gtest.h>

#include "runtime/actions/action_error.h"

namespace zarn::actions {
namespace {

TEST(ActionError, DisplayAndDebugTextsNameTheVariant) {
  struct Row {
    ActionError error;
    ActionError::Kind kind;
    const char* display;
    const char* debug;
  };
  // A refused error displays its bare message. Decode's debug form escapes the quotes inside its
  // source text.
  const Row rows[] = {
      {ActionError::document("sealed"), ActionError::Kind::Document, "document error: sealed",
       "Document(\"sealed\")"},
      {ActionError::unknown_type("x.y"), ActionError::Kind::UnknownType, "unknown action type x.y",
       "UnknownType(\"x.y\")"},
      {ActionError::decode("quillo.action", "bad \"json\""), ActionError::Kind::Decode,
       "could not decode quillo.action: bad \"json\"",
       "Decode { type_id: \"quillo.action\", source: \"bad \\\"json\\\"\" }"},
      {ActionError::encode("invalid UTF-8"), ActionError::Kind::Encode,
       "could not encode action: invalid UTF-8", "Encode(\"invalid UTF-8\")"},
      {ActionError::refused("sheet is missing"), ActionError::Kind::Refused, "sheet is missing",
       "Refused(\"sheet is missing\")"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.error.kind(), row.kind);
    EXPECT_EQ(row.error.display_text(), row.display);
    EXPECT_EQ(row.error.debug_text(), row.debug);
  }
  EXPECT_EQ(ActionError::refused("no").refusal(), "no");
  // A non-refused error has an empty refusal, even when its message is "no".
  EXPECT_EQ(ActionError::encode("no").refusal(), "");
}

}  // namespace
}  // namespace zarn::actions
