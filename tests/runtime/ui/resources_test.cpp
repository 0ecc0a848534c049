// The resource operations of widgets and the resolution of search results.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/actions/address.h"
#include "runtime/ui/catalog_provider.h"
#include "runtime/ui/widget.h"

namespace zarn::ui {
namespace {

actions::ActionSpec open_spec() {
  // Every test resource gets this single "open" action. The handler's payload is empty bytes.
  return actions::ActionSpec("open", "Open", actions::OperationKind::View,
                             actions::constant_handler({"quillo.operation", {}}));
}

actions::Resource resource(std::string address, std::string title) {
  // The kind is fixed. The tests look only at address, title and children.
  actions::Resource r(std::move(address), "test.kind", std::move(title));
  r.with_action(open_spec());
  return r;
}

// A widget that offers a fixed tree and overrides nothing else.
class TreeWidget final : public widget::Widget {
 public:
  explicit TreeWidget(std::vector<actions::Resource> roots) : roots_(std::move(roots)) {}
  // Returns a copy of the stored roots on each call. The state is not read.
  std::vector<actions::Resource> root_resource(state::State& /*state*/) override { return roots_; }

 private:
  std::vector<actions::Resource> roots_;
};

// Overrides only child traversal. The tests show that the base class's root_resource and
// resolve_resource then work over the children's trees.
class Container final : public widget::Widget {
 public:
  std::vector<std::unique_ptr<widget::Widget>> children;
  // Children are visited in vector order, which fixes the order of the combined roots.
  void for_each_child(const std::function<void(widget::Widget&)>& visit) override {
    for (auto& child : children) visit(*child);
  }
};

class ResourceDefaults : public ::testing::Test {
 protected:
  // The first child offers workbook → sheet:1 → {range:1:B2, chart:1:7}. The second offers
  // nothing. The third offers two flat roots.
  void SetUp() override {
    actions::Resource sheet = resource("sheet:1", "Budget");
    sheet.with_child(resource("range:1:B2", "B2"));
    sheet.with_child(resource("chart:1:7", "Sales"));
    std::vector<actions::Resource> first;
    first.push_back(resource("workbook", "Workbook"));
    // The sheet is moved under the workbook only after its own children are attached.
    first.back().with_child(std::move(sheet));
    container.children.push_back(std::make_unique<TreeWidget>(std::move(first)));
    // An empty child adds no roots and leaves no gap in the combined list.
    container.children.push_back(std::make_unique<Container>());  // offers nothing
    container.children.push_back(std::make_unique<TreeWidget>(
        std::vector<actions::Resource>{resource("palette", "Palette"), resource("dup", "Second")}));
  }
  Container container;
  // State with no document. Nothing here reads it.
  state::State state{state::no_document()};
};

TEST_F(ResourceDefaults, RootsAreTheChildrensRootsInChildOrder) {
  std::vector<std::string> addresses;
  // Only top-level roots appear. Nested resources such as sheet:1 do not.
  for (const auto& root : container.root_resource(state)) addresses.push_back(root.address);
  EXPECT_EQ(addresses, (std::vector<std::string>{"workbook", "palette", "dup"}));
  // A container with no children yields an empty list.
  EXPECT_TRUE(Container().root_resource(state).empty());
}

TEST_F(ResourceDefaults, ResolveFindsAnAddressAnywhereInTheTrees) {
  const std::pair<const char*, const char*> cases[] = {
      {"workbook", "Workbook"}, {"sheet:1", "Budget"}, {"chart:1:7", "Sales"},
      {"palette", "Palette"},   {"dup", "Second"},
  };
  for (const auto& [address, title] : cases) {
    // Resolution searches every child's tree, including nested levels such as chart:1:7 two levels
    // down.
    auto found = container.resolve_resource(state, address);
    ASSERT_TRUE(found) << address;
    EXPECT_EQ(found->title, title);
  }
  auto sheet = container.resolve_resource(state, "sheet:1");
  ASSERT_TRUE(sheet);
  // The resolved sheet still has both of its children.
  EXPECT_EQ(sheet->children.size(), 2u);  // the resource comes whole
  // Only exact matches resolve. The empty string, a prefix ("sheet", "range:1") and a trailing
  // space all miss.
  for (const char* missing : {"", "sheet", "sheet:1 ", "range:1"}) {
    EXPECT_FALSE(container.resolve_resource(state, missing)) << missing;
  }
}

TEST_F(ResourceDefaults, ResolveAnswersTheFirstMatchDepthFirst) {
  actions::Resource top = resource("top", "top");
  // Each of three children holds a nested "same", and one more "same" is then added directly under
  // top, after them.
  for (int i = 0; i < 3; ++i) {
    actions::Resource child = resource("child:" + std::to_string(i), std::to_string(i));
    child.with_child(resource("same", "under " + std::to_string(i)));
    top.with_child(std::move(child));
  }
  top.with_child(resource("same", "shallow but later"));
  TreeWidget widget(std::vector<actions::Resource>{top});
  auto first = widget.resolve_resource(state, "same");
  ASSERT_TRUE(first);
  // "under 0" wins over the shallower "shallow but later". The search descends into child:0 before
  // visiting later siblings, so it is depth-first, not breadth-first.
  EXPECT_EQ(first->title, "under 0");
}

TEST_F(ResourceDefaults, ActionResourcePageIsEmptyByDefault) {
  // The default page is empty whatever start (0) and count (10) are asked for: total 0, next_start
  // 0, last true.
  widget::ResourcePage page = container.action_resource(0, 10);
  EXPECT_TRUE(page.resources.empty());
  EXPECT_EQ(page.total, 0u);
  EXPECT_EQ(page.next_start, 0u);
  EXPECT_TRUE(page.last);
}

}  // namespace
}  // namespace zarn::ui

namespace zarn::ui::search::provider {
namespace {

SearchResult action_result(const actions::ActionAddress& address, std::string title) {
  SearchResult r;
  r.category = "Sheet cells";
  r.title = std::move(title);
  // The address is the action prefix followed by the encoded ActionAddress. resolve_result later
  // strips and decodes it.
  r.address = std::string(SearchResult::kActionAddressPrefix) + address.encode();
  return r;
}

// Resolves the "open" action of the cells it indexed, as the workbook's provider does.
class CellProvider final : public CatalogProvider {
 public:
  using CatalogProvider::CatalogProvider;
  std::optional<actions::Resource> resolve(const actions::ActionAddress& address) const override {
    // Only "open" on "cell:" resources resolves. Any other action or resource gives none.
    if (address.action != "open" || !address.resource.starts_with("cell:")) return std::nullopt;
    // The title is the resource minus its five-character "cell:" prefix, so "cell:s#1%:B2" becomes
    // "s#1%:B2".
    return actions::Resource(address.resource, "cell", address.resource.substr(5));
  }
};

TEST(SearchResolve, PickingAResultResolvesItsDecodedActionAddress) {
  // The provider shares this catalogue, so entries upserted here are what provider.search sees.
  auto catalog = std::make_shared<SearchCatalog>("Quillo");
  CellProvider provider(catalog);
  // "#" and "%" inside the resource survive the round trip through the result's address.
  actions::ActionAddress odd{"cell:s#1%:B2", "open"};
  // Stored, because the key equals the resource decoded from the result's address.
  ASSERT_EQ(catalog->upsert(odd.resource, "B2", action_result(odd, "Sheet1!B2")),
            UpsertOutcome::Stored);
  // The query "b2" finds the entry indexed under the text "B2".
  auto found = provider.search("b2");
  ASSERT_EQ(found.size(), 1u);
  auto resolved = provider.resolve_result(found.front());
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->address, "cell:s#1%:B2");

  SearchResult other = action_result({"cell:s1:B2", "edit"}, "x");
  EXPECT_FALSE(provider.resolve_result(other));  // the provider answers only "open"
  SearchResult plain = found.front();
  plain.address = "cell:s1:B2#open";  // no action prefix
  EXPECT_FALSE(provider.resolve_result(plain));
  SearchResult garbled = found.front();
  // "%zz" is not a valid escape, so decoding fails and nothing is resolved.
  garbled.address = std::string(SearchResult::kActionAddressPrefix) + "cell:%zz#open";
  EXPECT_FALSE(provider.resolve_result(garbled));
  // A provider that does not resolve answers none for every result.
  EXPECT_FALSE(CatalogProvider(catalog).resolve_result(found.front()));
}

TEST(SearchResolve, TheCatalogueChecksKeysAgainstDecodedActionAddresses) {
  SearchCatalog catalog("Quillo");
  const actions::ActionAddress sheet{"quillo.sheet:s1", "open"};
  struct Case {
    std::string key;
    std::string encoded;  // after the action prefix
    UpsertOutcome outcome;
  };
  // Only two cases store: those where the address decodes to exactly one resource and one action
  // name and the resource equals the key. A raw "%" with no escape is refused, while "%25" decodes
  // to "%".
  const Case cases[] = {
      {"quillo.sheet:s1", sheet.encode(), UpsertOutcome::Stored},
      {"quillo.sheet:s2", sheet.encode(), UpsertOutcome::Ignored},          // another resource
      {"quillo.sheet:s1#open", sheet.encode(), UpsertOutcome::Ignored},     // the whole address
      {"quillo.sheet:s1", "quillo.sheet:s1", UpsertOutcome::Ignored},       // no action name
      {"quillo.sheet:s1", "quillo.sheet:s1#a#b", UpsertOutcome::Ignored},   // two '#'
      {"quillo.sheet:s%", "quillo.sheet:s%#open", UpsertOutcome::Ignored},  // bad escape
      {"quillo.sheet:s%", "quillo.sheet:s%25#open", UpsertOutcome::Stored},
  };
  for (const auto& c : cases) {
    SearchResult r;
    r.title = c.key;
    r.address = std::string(SearchResult::kActionAddressPrefix) + c.encoded;
    EXPECT_EQ(catalog.upsert(c.key, "text", r), c.outcome) << c.key << " / " << c.encoded;
  }
  // Two of the seven upserts were stored.
  EXPECT_EQ(catalog.stats().entries, 2u);
  // "%23" decodes to "#", so the resource before the one separating "#" is "a#b".
  EXPECT_EQ(SearchCatalog::resource_of_action_address("a%23b#open"), "a#b");
  // Two separating "#" characters give no resource.
  EXPECT_FALSE(SearchCatalog::resource_of_action_address("a#b#c"));
}

}  // namespace
}  // namespace zarn::ui::search::provider
