// Random typed edits through the shell, and changes merged from a peer: after each one the
// patched projection, grid cells, derived sheet and search catalogue must equal what a fresh
// application reads from the same document.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/action_resources.h"
#include "app/workbook_search.h"
#include "app_fixture.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "model/number_format.h"
#include "model/stopped_clock.h"

namespace quillo::testing {
namespace {

// The clock stands still while a refresh is compared with a fresh read, and moves on between
// steps, so every NOW and TODAY must be read again at each change.
class SteppedClock {
 public:
  SteppedClock() { set_clock_for_testing(serial_); }
  ~SteppedClock() { set_clock_for_testing(std::nullopt); }
  void step() { set_clock_for_testing(serial_ += 0.625); }
  // An edit that changed nothing refreshes nothing: what is shown was read before the step.
  void step_back() { set_clock_for_testing(serial_ -= 0.625); }

 private:
  double serial_ = 45000.25;
};

std::vector<GridEdit> random_typing(std::mt19937& random) {
  static const char* const kTexts[] = {"1",
                                       "2.5",
                                       "-3",
                                       "40%",
                                       "$5",
                                       "€7",
                                       "apple",
                                       "",
                                       "=A1*2",
                                       "=B1+C2",
                                       "=SUM(A1:A1048576)",
                                       "=A1&\" x\"",
                                       "2024-03-05",
                                       "=C3+1",
                                       "=D1/0",
                                       "=IF(A2>1,B2,\"no\")",
                                       "=TEXT(A1,\"0.00\")",
                                       "=B3",
                                       "=A3",
                                       "=E1+E2",
                                       "=COUNT(A1:E5)",
                                       "=INT(NOW()/1E9)+A1",
                                       "=NOW()",
                                       "=TODAY()+A1",
                                       "=B4*2",
                                       "12:30",
                                       "TRUE",
                                       "=A4"};
  std::vector<GridEdit> edits;
  const std::size_t cells = 1 + random() % 2;
  for (std::size_t i = 0; i < cells; ++i) {
    edits.push_back({static_cast<std::uint32_t>(random() % 5),
                     static_cast<std::uint32_t>(random() % 5),
                     kTexts[random() % std::size(kTexts)]});
  }
  return edits;
}

// What a search finds, in an order that does not depend on when entries were indexed.
std::vector<std::string> found(const QuilloApp& app, std::string_view query) {
  std::vector<std::string> out;
  for (const auto& result : app.search().catalog->search_limited(query, 200)) {
    out.push_back(result.title + "\n" + result.subtitle.value_or("") + "\n" + result.address);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Everything the refresh keeps, against an application that reads the document afresh.
void expect_matches_fresh_read(AppFixture& f) {
  QuilloApp fresh;
  fresh.refresh_after_change(f.doc);
  const auto& ours = f.app.projection();
  const auto& theirs = fresh.projection();
  ASSERT_EQ(ours.projected_sheets(), theirs.projected_sheets());
  const CellMapStore derived = derived_cells_of(f.app);
  const CellMapStore fresh_derived = derived_cells_of(fresh);
  ASSERT_EQ(derived.values(), fresh_derived.values());
  ASSERT_EQ(derived.formats(), fresh_derived.formats());
  ASSERT_EQ(derived.inputs(), fresh_derived.inputs());
  ASSERT_EQ(ours.derived_sheet()->heads, theirs.derived_sheet()->heads);
  // The grid shows the derivation itself, never a copy that could fall behind.
  ASSERT_EQ(&f.app.grid().cells().store(), ours.active_cells());
  ASSERT_EQ(f.app.search().catalog->stats().entries, fresh.search().catalog->stats().entries);
  // Every cell indexed, and no other (the counts are equal), each resolving as a fresh one does.
  const WorkbookSearch ours_search(f.app.search());
  const WorkbookSearch theirs_search(fresh.search());
  for (const auto& sheet : theirs.projected_sheets()) {
    for (const ProjectedCell& cell : projected_cells(sheet)) {
      const auto [resource, action] = cell_open_address(sheet.identity, cell.col, cell.row);
      ASSERT_EQ(f.app.search().catalog->contains(resource),
                fresh.search().catalog->contains(resource))
          << resource;
      const auto a = ours_search.resolve({resource, action});
      const auto b = theirs_search.resolve({resource, action});
      ASSERT_EQ(a.has_value(), b.has_value()) << resource;
      if (a) {
        ASSERT_EQ(a->address, b->address);
      }
    }
  }
  for (const auto& sheet : ours.projected_sheets()) {
    for (const ProjectedCell& cell : projected_cells(sheet)) {
      // The shown text is part of what a search finds.
      if (cell.shown().empty()) continue;
      ASSERT_EQ(found(f.app, cell.shown()), found(fresh, cell.shown())) << cell.shown();
    }
  }
}

TEST(RefreshDifferential, RandomTypedEditsMatchAFreshRead) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    AppFixture f({"One", "Two"});
    SteppedClock clock;
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE(step);
      const auto heads = f.doc.heads();
      clock.step();
      f.type(random_typing(random));
      if (f.doc.heads() == heads) clock.step_back();
      expect_matches_fresh_read(f);
      if (HasFatalFailure()) return;
    }
  }
}

// Edits that change most of a sheet at once: the head, middle and end of a chain, a formula
// above the chain that reads its end, and clearing and retyping the head. Such a change is
// indexed again whole, and the changed cells come partly in order and partly not.
TEST(RefreshDifferential, EditsThatChangeMostOfASheetMatchAFreshRead) {
  constexpr std::uint32_t kChain = 300;
  AppFixture f({"One", "Two"});
  std::vector<GridEdit> chain{{0, 0, "1"}};
  for (std::uint32_t row = 1; row < kChain; ++row) {
    chain.push_back({0, row, "=A" + std::to_string(row) + "+1"});
  }
  f.type(chain);
  f.type({{1, 1, "kept"}});
  expect_matches_fresh_read(f);
  const std::vector<std::vector<GridEdit>> steps = {
      {{0, 0, "5"}},
      {{0, kChain / 2, "=A1*2"}},
      {{1, 0, "=A" + std::to_string(kChain) + "&\" end\""}},
      {{0, 0, "7"}},
      {{0, 0, ""}},
      {{0, kChain - 1, "=B1"}, {0, 0, "text"}},
      {{0, 0, "2"}, {0, kChain / 2, "=A" + std::to_string(kChain / 2) + "+1"}},
  };
  for (std::size_t step = 0; step < steps.size(); ++step) {
    SCOPED_TRACE(step);
    f.type(steps[step]);
    expect_matches_fresh_read(f);
    if (HasFatalFailure()) return;
  }
}

// A peer's change: cells of either sheet (inputs, clears, formats), now and then a rename, which
// the refresh must read as a change of the workbook.
void random_peer_change(std::mt19937& random, zarn::crdt::Document& peer) {
  static const char* const kFormats[] = {"0.00", "0%", "$#,##0.00", "General", "yyyy-mm-dd"};
  // Now and then a dozen cells, so entries come and go in numbers.
  const std::size_t writes = random() % 5 == 0 ? 12 : 1 + random() % 3;
  for (std::size_t i = 0; i < writes; ++i) {
    const std::size_t sheet = random() % 4 == 0 ? 1 : 0;
    const auto col = static_cast<std::uint32_t>(random() % 5);
    const auto row = static_cast<std::uint32_t>(random() % 5);
    switch (random() % 6) {
      case 0:
        doc_write_cell_format(peer, sheet, col, row,
                              parse_number_format(kFormats[random() % std::size(kFormats)]));
        break;
      case 1:
        doc_write_cell_input(peer, sheet, col, row, "");
        break;
      default: {
        std::mt19937 typing(static_cast<unsigned>(random()));
        const GridEdit edit = random_typing(typing).front();
        doc_write_cell_input(peer, sheet, col, row, edit.text);
      }
    }
  }
  if (random() % 10 == 0) doc_rename_sheet(peer, random() % 2, "Renamed");
  peer.commit();
}

// Changes that did not come from the shell, merged in between the shell's own edits (some made
// while the peer's branch was open): each refresh must read what a fresh application reads.
TEST(RefreshDifferential, MergedChangesMatchAFreshRead) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed * 7919);
    AppFixture f({"One", "Two"});
    SteppedClock clock;
    for (int step = 0; step < 30; ++step) {
      SCOPED_TRACE(step);
      const auto heads = f.doc.heads();
      clock.step();
      zarn::crdt::Document peer = f.doc.fork();
      if (random() % 3 == 0) f.type(random_typing(random));
      random_peer_change(random, peer);
      ASSERT_TRUE(f.doc.merge(peer));
      f.app.refresh_after_change(f.doc);
      if (f.doc.heads() == heads) clock.step_back();
      expect_matches_fresh_read(f);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace quillo::testing
