// Random typed edits through the shell: after each one the patched projection, grid cells,
// derived sheet and search catalogue must equal what a fresh application reads from the same
// document.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace quillo::testing {
namespace {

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
std::vector<std::string> found(const QuilloApp& app, const std::string& query) {
  std::vector<std::string> out;
  for (const auto& result : app.search().catalog->search_limited(query, 200)) {
    out.push_back(result.title + "\n" + result.subtitle.value_or("") + "\n" + result.address);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(RefreshDifferential, RandomTypedEditsMatchAFreshRead) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    AppFixture f({"One", "Two"});
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE(step);
      f.type(random_typing(random));
      QuilloApp fresh;
      fresh.refresh_after_change(f.doc);
      const auto& ours = f.app.projection();
      const auto& theirs = fresh.projection();
      ASSERT_EQ(ours.projected_sheets(), theirs.projected_sheets());
      ASSERT_EQ(ours.derived_sheet()->values, theirs.derived_sheet()->values);
      ASSERT_EQ(ours.derived_sheet()->formats, theirs.derived_sheet()->formats);
      ASSERT_EQ(f.app.grid.cells().raw_inputs(), fresh.grid.cells().raw_inputs());
      ASSERT_EQ(f.app.grid.cells().formats(), fresh.grid.cells().formats());
      ASSERT_EQ(f.app.grid.cells().values(), fresh.grid.cells().values());
      ASSERT_EQ(f.app.search().indexed_keys->keys, fresh.search().indexed_keys->keys);
      ASSERT_EQ(f.app.search().cell_addresses->cells, fresh.search().cell_addresses->cells);
      ASSERT_EQ(f.app.search().catalog->stats().entries, fresh.search().catalog->stats().entries);
      for (const ProjectedCell& cell : ours.projected_sheets()[0].cells) {
        // The shown text is part of what a search finds.
        if (cell.shown.empty()) continue;
        ASSERT_EQ(found(f.app, cell.shown), found(fresh, cell.shown)) << cell.shown;
      }
    }
  }
}

}  // namespace
}  // namespace quillo::testing
