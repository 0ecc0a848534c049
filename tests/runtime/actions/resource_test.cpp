/*
 * Tests that flatten lists, root by root, each resource's own actions before its children's, depth
 * first. It also tests that ActionAddress encodes a pair into text with exactly one '#' that
 * decodes back to the same pair, while decode refuses malformed texts.
 */
#include <gtest/gtest.h>

#include "runtime/actions/address.h"
#include "runtime/actions/resource.h"

namespace zarn::actions {
namespace {

// A View spec whose id, name and payload all come from the given id.
ActionSpec action_spec(const char* id) {
  return ActionSpec(id, id, OperationKind::View, constant_handler({"k", bytes_of(id)}));
}

TEST(Resource, FlattenListsOwnActionsBeforeChildrenInCallOrder) {
  Resource sheet("app.sheet:1", "app.sheet", "Budget");
  sheet.with_action(action_spec("open"))
      .with_child(Resource("app.chart:1:c", "app.chart", "Sales"));
  // An action added to a child after with_child still appears. The parent's later rename still
  // lists before the child's edit.
  sheet.children.back().with_action(action_spec("edit"));
  sheet.with_action(action_spec("rename"));

  Resource root("app.workbook", "app.workbook", "Workbook");
  root.with_action(action_spec("new-sheet")).with_child(std::move(sheet));
  root.with_child(Resource("app.sheet:2", "app.sheet", "Empty"));
  root.children.back().with_action(action_spec("delete"));

  std::vector<Resource> roots;
  roots.push_back(std::move(root));
  roots.push_back(Resource("other", "other", "Other"));
  roots.back().with_action(action_spec("last"));

  const auto flat = flatten(roots);
  std::vector<std::string> seen;
  for (const FlatAction& entry : flat) seen.push_back(entry.target.address + " " + entry.name());
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "app.workbook new-sheet",
                      "app.sheet:1 open",
                      "app.sheet:1 rename",
                      "app.chart:1:c edit",
                      "app.sheet:2 delete",
                      "other last",
                  }));
  // Each entry's target carries the owning resource's address, kind and title.
  EXPECT_EQ(flat[3].target, (ActionTarget{"app.chart:1:c", "app.chart", "Sales"}));
}

TEST(ActionAddress, EncodeAndDecodeRoundTrip) {
  // Parts containing '#', '%', control bytes or nothing at all must still round-trip, so encode
  // must escape every '#' but the separator.
  const ActionAddress rows[] = {
      {"quillo.cell:abc:3:4", "open"}, {"", ""}, {"a#b", "c%d"}, {"%23", "#%#"}, {"\x01\x1f", "x"},
  };
  for (const ActionAddress& address : rows) {
    const std::string text = address.encode();
    EXPECT_EQ(std::count(text.begin(), text.end(), '#'), 1) << text;
    auto back = ActionAddress::decode(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, address);
  }
  EXPECT_EQ((ActionAddress{"quillo.workbook", "import-csv"}).encode(),
            "quillo.workbook#import-csv");
}

TEST(ActionAddress, DecodeRefusesTextsEncodeCannotMake) {
  // Refused: no separator, two separators, escapes encode would not write, and an escape cut off
  // at the end.
  for (const char* bad : {"no-hash", "a#b#c", "a%2#b", "a%41#b", "a#b%", "a#%2"}) {
    EXPECT_FALSE(ActionAddress::decode(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace zarn::actions
