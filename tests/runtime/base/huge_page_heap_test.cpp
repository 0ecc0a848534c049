#include "runtime/base/huge_page_heap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarn::base {
namespace {

// The restart adds the tunable once, keeps every other tunable, and never overrides what the
// user set; the tunable it adds stops it from restarting again.
TEST(HugePageHeap, TheRestartAsksForHugePagesOnceAndKeepsTheUsersTunables) {
  const struct {
    const char* current;
    std::optional<std::string> expected;
  } cases[] = {
      {nullptr, "glibc.malloc.hugetlb=1"},
      {"", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", std::nullopt},
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = tunables_with_huge_pages(c.current);
    EXPECT_EQ(got, c.expected) << (c.current ? c.current : "(unset)");
    if (got) {
      EXPECT_EQ(tunables_with_huge_pages(got->c_str()), std::nullopt);
    }
  }
}

}  // namespace
}  // namespace zarn::base
