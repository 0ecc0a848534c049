// The proxies that mirror the accessibility tree: after every sync they show exactly the tree,
// and a sync costs what changed.
#include "runtime/host/access_mirror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace zarn::ui::host {
namespace {

using a11y::AccessNode;
using a11y::Role;

// Keeps proxies as plain records; updates apply only the fields they say changed, so a wrong
// change mask shows as a proxy that no longer matches its node.
class RecordingSink final : public ProxySink {
 public:
  // One mirrored proxy: its parent handle, the last state sent to it, and its children in the
  // order the mirror placed them.
  struct Proxy {
    Handle parent = 0;
    ProxyState state;
    std::vector<Handle> children;
  };

  // The root proxy exists before any sync, under handle 1, which root() returns.
  RecordingSink() { proxies_[kRoot] = Proxy{}; }

  Handle root() override { return kRoot; }
  // Hands out handles counting up from 2, never reusing one, and places the new proxy just after
  // `after` among its parent's children, or first when `after` is 0.
  Handle create(Handle parent, Handle after, const ProxyState& state) override {
    const Handle handle = next_++;
    proxies_[handle] = Proxy{parent, state, {}};
    insert(parent, after, handle);
    return handle;
  }
  // Counts every call in updates. A non-root proxy's role and kind must never change, so the
  // mirror has to destroy and recreate a proxy to change either; the root takes over the role it
  // is sent. Only fields whose bit is set in changed are copied, and position and set_size share
  // one bit.
  void update(Handle proxy, const ProxyState& state, std::uint32_t changed) override {
    ++updates;
    ProxyState& to = proxies_.at(proxy).state;
    if (proxy != kRoot) {
      EXPECT_EQ(to.role, state.role) << "a proxy's role is fixed";
      EXPECT_EQ(to.kind, state.kind) << "a proxy's kind is fixed";
    } else {
      to.role = state.role;
    }
    if (changed & kFieldName) to.name = state.name;
    if (changed & kFieldDescription) to.description = state.description;
    if (changed & kFieldValue) to.value = state.value;
    if (changed & kFieldId) to.id = state.id;
    if (changed & kFieldPlacement) to.placement = state.placement;
    if (changed & kFieldPosition) {
      to.position = state.position;
      to.set_size = state.set_size;
    }
    if (changed & kFieldFocusable) to.focusable = state.focusable;
    if (changed & kFieldSelected) to.selected = state.selected;
    if (changed & kFieldBusy) to.busy = state.busy;
    if (changed & kFieldMenu) to.has_menu = state.has_menu;
  }
  // Takes the proxy out of its old parent's child list and inserts it under the new parent after
  // `after`, keeping its handle and its subtree.
  void move(Handle proxy, Handle parent, Handle after) override {
    detach(proxy);
    insert(parent, after, proxy);
  }
  // Unlinks the proxy from its parent, then erases it and its whole subtree from the map, using an
  // explicit stack instead of recursion.
  void destroy(Handle proxy) override {
    detach(proxy);
    std::vector<Handle> stack{proxy};
    while (!stack.empty()) {
      const Handle top = stack.back();
      stack.pop_back();
      for (Handle child : proxies_.at(top).children) stack.push_back(child);
      proxies_.erase(top);
    }
  }

  const Proxy& at(Handle handle) const { return proxies_.at(handle); }
  // Leaves out the root proxy, so an empty mirror reads 0.
  std::size_t size() const { return proxies_.size() - 1; }
  int updates = 0;

  static constexpr Handle kRoot = 1;

 private:
  void insert(Handle parent, Handle after, Handle proxy) {
    auto& siblings = proxies_.at(parent).children;
    // Handle 0 places the proxy first. Otherwise it goes right after `after`, which must already
    // be among the siblings.
    auto at =
        after == 0 ? siblings.begin() : std::find(siblings.begin(), siblings.end(), after) + 1;
    siblings.insert(at, proxy);
    proxies_.at(proxy).parent = parent;
  }
  void detach(Handle proxy) {
    // Removes the proxy from its parent's child list only; its own map entry and its children
    // stay.
    auto& siblings = proxies_.at(proxies_.at(proxy).parent).children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), proxy));
  }

  std::map<Handle, Proxy> proxies_;
  // Starts at 2 because handle 1 is the root.
  Handle next_ = 2;
};

// Every proxy matches its node, in the node's order, and nothing else is there.
void expect_mirrors(const RecordingSink& sink, ProxySink::Handle handle, const AccessNode& node,
                    Point origin, const std::string& path) {
  // The root proxy is expected to be Plain and to carry no value, whatever its node holds; every
  // other proxy must equal the proxy_state of its node at the given origin.
  ProxyState want = proxy_state(node, origin);
  if (handle == RecordingSink::kRoot) {
    want.kind = ProxyKind::Plain;
    want.value.clear();
  }
  const auto& proxy = sink.at(handle);
  EXPECT_TRUE(proxy.state == want) << path << ": the proxy differs from its node";
  ASSERT_EQ(proxy.children.size(), node.children.size()) << path;
  // Children are placed relative to this node's bounds when it has them. A node without bounds
  // passes its own origin down unchanged.
  const Point inner = node.bounds ? node.bounds->origin() : origin;
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    expect_mirrors(sink, proxy.children[i], node.children[i], inner,
                   path + "/" + node.children[i].name);
  }
}

void expect_mirrors(const RecordingSink& sink, const AccessNode& tree) {
  // Starts at the root proxy with the origin at (0, 0), naming the path after the tree's root.
  expect_mirrors(sink, RecordingSink::kRoot, tree, Point{}, tree.name);
}

// A workbook window in miniature: toolbar, tabs, a window of the grid and comment cards.
struct Window {
  int columns = 8;
  int rows = 24;
  // The first grid row shown. Rows and columns are zero-based, so an active cell of (1, 1) is B2.
  int first_row = 0;
  int active_column = 1;
  int active_row = 1;
  int active_tab = 0;
  bool editing = false;
  std::vector<std::string> tabs{"Sheet1", "Sheet2", "Sheet3"};
  // Cell values keyed by (column, row), both zero-based.
  std::map<std::pair<int, int>, std::string> values;
  std::vector<std::string> comment_authors;
};

std::string cell_name(int column, int row) {
  // A column letter and the row plus one, so (1, 1) gives "B2"; one letter covers only the first
  // 26 columns.
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

AccessNode button(std::string name, std::string id, Rect bounds) {
  AccessNode node(Role::Button, std::move(name));
  node.set_id(id);
  node.bounds = bounds;
  node.focusable = true;
  return node;
}

// The root's children come in this order: toolbar 0, tabs 1, grid 2, cards 3. handle_at paths rely
// on it. The grid's first child is the header row, so the row shown for r sits at index r -
// first_row + 1.
AccessNode tree_of(const Window& w) {
  AccessNode actions(Role::Toolbar, "Spreadsheet actions");
  actions.children.push_back(button("File menu", "quillo.toolbar.file", {4, 4, 60, 28}));
  actions.children.push_back(
      button("Show formulas", "quillo.toolbar.formula-view", {64, 4, 90, 28}));
  AccessNode name_box(Role::TextInput, "Name box");
  name_box.set_id("quillo.name-box");
  name_box.value = cell_name(w.active_column, w.active_row);
  name_box.bounds = Rect{100, 4, 160, 28};
  AccessNode formula(Role::TextInput, "Formula bar");
  formula.set_id("quillo.formula-bar");
  formula.focused = w.editing;
  auto active = w.values.find({w.active_column, w.active_row});
  formula.value = active == w.values.end() ? "" : active->second;
  actions.children.push_back(std::move(name_box));
  actions.children.push_back(std::move(formula));

  AccessNode tabs(Role::TabList, "Sheets");
  for (std::size_t i = 0; i < w.tabs.size(); ++i) {
    AccessNode tab(Role::Tab, w.tabs[i]);
    tab.set_id("quillo.tab:" + w.tabs[i]);
    // Tabs step 80 units apart and are 78 wide: the third tab spans x 160 to 238.
    tab.bounds = Rect{80.0 * i, 760, 80.0 * i + 78, 790};
    tab.selected = static_cast<int>(i) == w.active_tab;
    tab.position = static_cast<std::uint32_t>(i + 1);
    tab.set_size = static_cast<std::uint32_t>(w.tabs.size());
    tabs.children.push_back(std::move(tab));
  }

  AccessNode sheet(Role::Grid, w.tabs.at(w.active_tab));
  sheet.value = "Active cell " + cell_name(w.active_column, w.active_row);
  sheet.bounds = Rect{0, 40, 700, 750};
  AccessNode headers(Role::Row, "Column headers");
  for (int c = 0; c < w.columns; ++c) {
    AccessNode header(Role::Cell, std::string("Column ") + static_cast<char>('A' + c));
    header.value = std::string(1, static_cast<char>('A' + c));
    headers.children.push_back(std::move(header));
  }
  sheet.children.push_back(std::move(headers));
  for (int r = w.first_row; r < w.first_row + w.rows; ++r) {
    // The first row shown sits at y 60, and each later row 20 units lower: row 1 of an unscrolled
    // grid is at y 80.
    const double y = 60.0 + 20.0 * (r - w.first_row);
    AccessNode row(Role::Row, "Row " + std::to_string(r + 1));
    row.bounds = Rect{0, y, 700, y + 20};
    row.selected = r == w.active_row;
    for (int c = 0; c < w.columns; ++c) {
      AccessNode cell(Role::Cell, cell_name(c, r));
      // Column c spans 40 + 80c to 120 + 80c, so B spans 120 to 200. Taken relative to its row's
      // origin (0, y), B2 gets the placement {120, 0, 200, 20}.
      cell.bounds = Rect{40.0 + 80.0 * c, y, 120.0 + 80.0 * c, y + 20};
      // While editing, the formula bar holds focus instead of the active cell, which stays
      // selected.
      cell.focused = !w.editing && c == w.active_column && r == w.active_row;
      cell.selected = c == w.active_column && r == w.active_row;
      if (auto v = w.values.find({c, r}); v != w.values.end()) cell.value = v->second;
      row.children.push_back(std::move(cell));
    }
    sheet.children.push_back(std::move(row));
  }

  AccessNode cards(Role::List, "Comments and charts");
  for (const auto& author : w.comment_authors) {
    cards.children.push_back(AccessNode(Role::ListItem, "Comment by " + author));
  }

  AccessNode root(Role::Application, "Spreadsheet");
  root.focusable = true;
  root.children.push_back(std::move(actions));
  root.children.push_back(std::move(tabs));
  root.children.push_back(std::move(sheet));
  root.children.push_back(std::move(cards));
  return root;
}

// Follows child indices down from the root proxy. {2, 2, 1} is the grid, the row after the header
// and the row for index 1 (row 2), then column B: B2.
ProxySink::Handle handle_at(const RecordingSink& sink, std::initializer_list<std::size_t> path) {
  ProxySink::Handle handle = RecordingSink::kRoot;
  for (std::size_t i : path) handle = sink.at(handle).children.at(i);
  return handle;
}

TEST(AccessMirror, FirstSyncMakesOneProxyPerNodeWithPlacementsRelativeToTheParent) {
  RecordingSink sink;
  AccessMirror mirror(sink);
  Window w;
  w.values[{1, 1}] = "2 (input: =1+2)";
  const AccessNode tree = tree_of(w);
  const MirrorStats stats = mirror.sync(tree);
  expect_mirrors(sink, tree);
  // 4 groups, 4 actions, 3 tabs, 1 header row of 8, 24 rows of 8.
  const std::size_t nodes = 4 + 4 + 3 + 1 + 8 + 24 * 9;
  EXPECT_EQ(stats.created, nodes);
  EXPECT_EQ(mirror.size(), nodes);
  EXPECT_EQ(sink.size(), nodes);

  // B2 sits 120 units right of its row's left edge, at the row's top.
  const ProxySink::Handle b2 = handle_at(sink, {2, 2, 1});
  // B2's bounds are {120, 80, 200, 100} and its row starts at (0, 80), so relative to the row they
  // become {120, 0, 200, 20}.
  EXPECT_EQ(sink.at(b2).state.placement, (Rect{120, 0, 200, 20}));
  EXPECT_EQ(sink.at(b2).state.kind, ProxyKind::Text);
  EXPECT_EQ(sink.at(b2).state.value, "2 (input: =1+2)");
  // The focus target is the proxy of the focused node, B2.
  EXPECT_EQ(mirror.focus_target(), b2);
  // Headers have no bounds: they sit empty at their parent's origin.
  EXPECT_EQ(sink.at(handle_at(sink, {2, 0, 3})).state.placement, Rect{});
}

TEST(AccessMirror, MovingTheActiveCellUpdatesAFewProxies) {
  RecordingSink sink;
  AccessMirror mirror(sink);
  Window w;
  w.values[{1, 2}] = "7";
  mirror.sync(tree_of(w));
  const ProxySink::Handle old_cell = handle_at(sink, {2, 2, 1});

  w.active_row = 2;  // B2 -> B3
  const AccessNode tree = tree_of(w);
  const MirrorStats stats = mirror.sync(tree);
  expect_mirrors(sink, tree);
  EXPECT_EQ(stats.created, 0u);
  EXPECT_EQ(stats.destroyed, 0u);
  EXPECT_EQ(stats.moved, 0u);
  // The two cells, their two rows, the worksheet's value, the name box and the formula bar.
  EXPECT_EQ(stats.updated, 7u);
  // The proxy at B2's place is the same handle as before the sync.
  EXPECT_EQ(handle_at(sink, {2, 2, 1}), old_cell) << "proxies are kept, not remade";
  EXPECT_EQ(mirror.focus_target(), handle_at(sink, {2, 3, 1}));

  // Nothing changed: nothing is sent.
  EXPECT_EQ(mirror.sync(tree), MirrorStats{});
}

TEST(AccessMirror, ScrollingReusesTheProxiesOfTheRowsThatWentForThoseThatCame) {
  RecordingSink sink;
  AccessMirror mirror(sink);
  Window w;
  mirror.sync(tree_of(w));
  // Rows 4 to 27 are now shown instead of 1 to 24, so three rows leave and three arrive. Row index
  // 5 sits at child index 5 - 3 + 1 = 3 of the grid.
  w.first_row = 3;
  w.active_row = 5;
  const AccessNode tree = tree_of(w);
  const MirrorStats stats = mirror.sync(tree);
  expect_mirrors(sink, tree);
  EXPECT_EQ(stats.created, 0u);
  EXPECT_EQ(stats.destroyed, 0u);
  EXPECT_EQ(stats.moved, 3u);  // the reused rows go to the end
  // Cells keep their place within their rows: the kept rows move; the three reused rows and
  // their cells are renamed; a few fields follow the active cell.
  EXPECT_LE(stats.updated, 24u + 3u * 8u + 8u);
  EXPECT_EQ(mirror.focus_target(), handle_at(sink, {2, 3, 1}));
}

TEST(AccessMirror, SwitchingSheetsKeepsTheGrid) {
  RecordingSink sink;
  AccessMirror mirror(sink);
  Window w;
  w.values[{1, 1}] = "5";
  mirror.sync(tree_of(w));
  w.active_tab = 1;
  w.values[{1, 1}] = "on the second sheet";
  const AccessNode tree = tree_of(w);
  const MirrorStats stats = mirror.sync(tree);
  expect_mirrors(sink, tree);
  // The grid keeps its proxies; only its name, B2's value and the tabs' selection change.
  EXPECT_EQ(stats.created + stats.destroyed, 0u);
  EXPECT_LE(stats.updated, 5u);  // two tabs, the worksheet's name, one cell, the formula bar
}

TEST(AccessMirror, ChangesThatNeedANewProxy) {
  struct Case {
    const char* what;
    void (*change)(Window&);
    MirrorStats at_least;
  };
  // Each case starts from a window with A1 filled and three cards, two by the same author. A cell
  // gaining or losing a value expects one proxy destroyed and one created, since update rejects
  // any change of a proxy's kind.
  const Case cases[] = {
      {"a value appears in an empty cell",
       [](Window& w) {
         w.values[{3, 4}] = "hello";
       },
       {.created = 1, .destroyed = 1}},
      {"a value leaves a cell",
       [](Window& w) {
         w.values.erase({0, 0});
       },
       {.created = 1, .destroyed = 1}},
      {"tabs reordered", [](Window& w) { std::swap(w.tabs[1], w.tabs[2]); }, {.moved = 1}},
      {"the last tab moved first",
       [](Window& w) { std::rotate(w.tabs.begin(), w.tabs.end() - 1, w.tabs.end()); },
       {.moved = 1}},
      {"a tab added in the middle",
       [](Window& w) { w.tabs.insert(w.tabs.begin() + 1, "Inserted"); },
       {.created = 1}},
      {"the first of two cards by one author goes",
       [](Window& w) { w.comment_authors.erase(w.comment_authors.begin()); },
       {.destroyed = 1}},
      {"a column appears", [](Window& w) { w.columns = 9; }, {.created = 25}},
      {"editing moves the focus to the formula bar", [](Window& w) { w.editing = true; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink sink;
    AccessMirror mirror(sink);
    Window w;
    w.values[{0, 0}] = "1";
    // The first two cards share the name "Comment by Ann", so removing the first of them must
    // still leave exactly one of that name mirrored.
    w.comment_authors = {"Ann", "Ann", "Bo"};
    mirror.sync(tree_of(w));
    c.change(w);
    const AccessNode tree = tree_of(w);
    const MirrorStats stats = mirror.sync(tree);
    expect_mirrors(sink, tree);
    EXPECT_GE(stats.created, c.at_least.created);
    EXPECT_GE(stats.destroyed, c.at_least.destroyed);
    EXPECT_GE(stats.moved, c.at_least.moved);
    EXPECT_EQ(mirror.size(), sink.size());
    // Even a new column stays under 30 creations and destructions, far below the 236 proxies of a
    // full rebuild.
    EXPECT_LT(stats.created + stats.destroyed, 30u) << "only what changed is remade";
    const ProxySink::Handle focus = mirror.focus_target();
    // While editing, focus goes to the formula bar, the fourth toolbar item; otherwise it stays on
    // B2.
    EXPECT_EQ(focus, w.editing ? handle_at(sink, {0, 3}) : handle_at(sink, {2, 2, 1}));
  }
}

TEST(AccessMirror, AnEmptyTreeAndClearingLeaveOnlyTheRoot) {
  RecordingSink sink;
  AccessMirror mirror(sink);
  // A default-made node adds no proxies, and a focus target of 0 means nothing to focus.
  EXPECT_EQ(mirror.sync(AccessNode()).created, 0u);
  EXPECT_EQ(mirror.focus_target(), 0u);

  const AccessNode tree = tree_of(Window{});
  mirror.sync(tree);
  expect_mirrors(sink, tree);
  mirror.clear();
  // After clear, only the root proxy is left in the sink.
  EXPECT_EQ(sink.size(), 0u);
  EXPECT_EQ(mirror.size(), 0u);
  EXPECT_EQ(mirror.focus_target(), 0u);
  // After clearing, the next sync builds everything again.
  mirror.sync(tree);
  expect_mirrors(sink, tree);
}

TEST(AccessMirror, TheWholeTreeReplacedByAnEmptyOneDropsEveryProxy) {
  RecordingSink sink;
  AccessMirror mirror(sink);
  Window w;
  mirror.sync(tree_of(w));
  const std::size_t before = sink.size();
  const MirrorStats stats = mirror.sync(AccessNode());
  // Every proxy but the root is destroyed, and the root is then expected to have no children.
  EXPECT_EQ(stats.destroyed, before);
  EXPECT_EQ(sink.size(), 0u);
  expect_mirrors(sink, AccessNode());
}

// However long a node's texts, its proxy is handed a bounded text cut between characters (the
// toolkit lays out every text it is given), and a node with a long name stays the same node.
TEST(AccessMirror, LongTextsReachTheProxiesBounded) {
  // Each é is two bytes in UTF-8, so 1000 of them take 2000 bytes. The cut keeps 300 characters,
  // which is 600 bytes, then adds an ellipsis, as 301 y's keep 300.
  std::string wide;  // two bytes a character: a cut by bytes would split one
  for (int i = 0; i < 1000; ++i) wide += "\u00e9";
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"B2", "B2"},
      {std::string(300, 'y'), std::string(300, 'y')},
      {std::string(301, 'y'), std::string(300, 'y') + "\u2026"},
      {std::string(24 * 1024, 'x'), std::string(300, 'x') + "\u2026"},
      {wide, wide.substr(0, 600) + "\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    RecordingSink sink;
    AccessMirror mirror(sink);
    AccessNode cell(Role::Cell, c.text);
    cell.description = c.text;
    cell.value = c.text;
    const AccessNode tree =
        AccessNode(Role::Application, "Spreadsheet").with_children({std::move(cell)});
    mirror.sync(tree);
    const ProxyState& shown = sink.at(sink.at(RecordingSink::kRoot).children.at(0)).state;
    EXPECT_EQ(shown.name, c.shown);
    EXPECT_EQ(shown.description, c.shown);
    EXPECT_EQ(shown.value, c.shown);
    // A second sync of the same tree changes nothing, so a long, cut name still matches its node.
    EXPECT_EQ(mirror.sync(tree), MirrorStats{}) << "the same tree again changes nothing";
  }
}

TEST(AccessMirror, AMenuComingToANodeUpdatesOnlyThat) {
  RecordingSink sink;
  AccessMirror mirror(sink);
  auto tree_with = [](bool menu) {
    AccessNode tab(Role::Tab, "Sheet1");
    tab.set_id("quillo.tab:s1");
    tab.has_menu = menu;
    return AccessNode(Role::Application, "Spreadsheet").with_children({std::move(tab)});
  };
  mirror.sync(tree_with(false));
  const AccessNode tree = tree_with(true);
  // Gaining a menu sends a single update to the tab and nothing else.
  EXPECT_EQ(mirror.sync(tree), (MirrorStats{.updated = 1}));
  expect_mirrors(sink, tree);
}

}  // namespace
}  // namespace zarn::ui::host
