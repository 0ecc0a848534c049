/*
 * Tests how humanize_identifier turns identifiers into words, and that ActionContext keeps the
 * source application and target it is given.
 */
#include <gtest/gtest.h>

#include "runtime/actions/context.h"

namespace zarn::actions {
namespace {

TEST(HumanizeIdentifier, SplitsWordsAndCapitalisesTheFirst) {
  // An acronym run lowercases as one word, a digit stays with the letters before it, and leading,
  // trailing or doubled separators are dropped.
  const std::pair<const char*, const char*> rows[] = {
      {"SetCell", "Set cell"},
      {"SetCommentResolved", "Set comment resolved"},
      {"go-to-cell", "Go to cell"},
      {"set_doc_settings", "Set doc settings"},
      {"ImportCsv", "Import csv"},
      {"HTTPServer", "Http server"},
      {"Sheet2Copy", "Sheet2 copy"},
      {"__lead--trail__", "Lead trail"},
      {"", ""},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(humanize_identifier(in), out) << in;
}

TEST(ActionContext, CarriesSourceAndTarget) {
  ActionContext context("Set cell");
  context.with_source_application("org.example.app", "App")
      .with_target({"app.cell:s:1:2", "app.cell", "B3"});
  ASSERT_TRUE(context.source.has_value());
  EXPECT_EQ(context.source->display_name, "App");
  ASSERT_TRUE(context.target.has_value());
  EXPECT_EQ(context.target->title, "B3");
}

}  // namespace
}  // namespace zarn::actions
