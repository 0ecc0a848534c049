/*
 * Checks access keys and tree lookup. access_key hashes an id with FNV-1a after appending one 0xff
 * byte, and set_id stores that hash in the node's key. with_children and with_id build nested
 * trees, and find searches them by id, returning null when nothing matches.
 */
#include "runtime/ui/a11y.h"

#include <gtest/gtest.h>

namespace zarn::ui::a11y {
namespace {

TEST(AccessNode, KeyIsFnv1aOfTheIdFollowedByFF) {
  // Offset basis, then one 0xff byte.
  EXPECT_EQ(access_key(""), (14695981039346656037ull ^ 0xffull) * 1099511628211ull);
  std::uint64_t h = 14695981039346656037ull;
  // Recomputes the hash byte by byte over the id with 0xff appended, so the test states the
  // algorithm rather than a fixed number.
  for (unsigned char c : std::string("quillo.name-box\xff")) h = (h ^ c) * 1099511628211ull;
  EXPECT_EQ(access_key("quillo.name-box"), h);
  EXPECT_NE(access_key("quillo.tab:a"), access_key("quillo.tab:b"));

  AccessNode node(Role::TextInput, "Name box");
  node.set_id("quillo.name-box");
  EXPECT_EQ(node.key, h);
}

TEST(AccessNode, BuildsTreesAndFindsById) {
  AccessNode root =
      AccessNode(Role::Application, "Spreadsheet")
          .with_children(
              {AccessNode(Role::Toolbar, "Spreadsheet actions")
                   .with_children(
                       {AccessNode(Role::Button, "File menu").with_id("quillo.toolbar.file")}),
               AccessNode(Role::TabList, "Sheets")});
  // Pins Role's numeric values, so reordering its enumerators fails here.
  EXPECT_EQ(static_cast<int>(root.role), 36);
  const AccessNode* file = root.find("quillo.toolbar.file");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->name, "File menu");
  EXPECT_EQ(static_cast<int>(file->role), 17);
  // A node built from a role and a name leaves every flag false and every optional field empty.
  EXPECT_FALSE(file->focused || file->focusable || file->selected || file->busy);
  EXPECT_FALSE(file->value || file->bounds || file->position || file->set_size);
  EXPECT_EQ(root.find("quillo.none"), nullptr);
}

}  // namespace
}  // namespace zarn::ui::a11y
