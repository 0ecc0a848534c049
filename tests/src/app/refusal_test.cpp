#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "actions/action_validation.h"
#include "app/refusal.h"

namespace quillo::testing {
namespace {

using zarn::actions::ActionError;

// Every reason with the text users read: the document's checks and the commands that count
// first must give the same words.
TEST(RefusalReasons, EachReasonReadsItsFixedText) {
  struct Case {
    RefusalReason reason;
    std::string_view what;
    std::string_view status;
  };
  const Case cases[] = {
      {RefusalReason::TooManyCells, "Paste", "Paste refused: too many cells in one action"},
      {RefusalReason::TooManyCells, "Clear format",
       "Clear format refused: too many cells in one action"},
      {RefusalReason::SheetTargetGone, "Edit", "Edit refused: sheet target no longer exists"},
      {RefusalReason::CommentThreadGone, "Reply", "Reply refused: comment thread no longer exists"},
      {RefusalReason::ChartGone, "Delete chart", "Delete chart refused: chart no longer exists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(refusal_status(c.what, c.reason), c.status);
    // The same reason through the document's refusal reads alike.
    EXPECT_EQ(refusal_status(c.what, action_error(c.reason)), c.status);
    EXPECT_EQ(action_error(c.reason),
              ActionError::refused(std::string(refusal_reason_text(c.reason))));
  }
}

TEST(RefusalReasons, TableNamesEachReasonOnceWithDistinctTexts) {
  for (std::size_t i = 0; i < kRefusalReasons.size(); ++i) {
    EXPECT_FALSE(kRefusalReasons[i].second.empty());
    for (std::size_t j = i + 1; j < kRefusalReasons.size(); ++j) {
      EXPECT_NE(kRefusalReasons[i].first, kRefusalReasons[j].first);
      EXPECT_NE(kRefusalReasons[i].second, kRefusalReasons[j].second);
    }
  }
}

// Reasons from outside the document (the clipboard, a running job) and a decode failure keep
// their own words after "{what} refused: ".
TEST(RefusalStatus, OtherReasonsKeepTheirWords) {
  EXPECT_EQ(refusal_status("Paste", std::string_view("clipboard text is too large")),
            "Paste refused: clipboard text is too large");
  EXPECT_EQ(refusal_status("Import", ActionError::refused("a job is already running")),
            "Import refused: a job is already running");
  const ActionError decode = ActionError::decode("quillo.action", "bad");
  EXPECT_EQ(refusal_status("Fill", decode), "Fill refused: " + decode.display_text());
}

}  // namespace
}  // namespace quillo::testing
