#pragma once
// Opening or recalculating a large workbook allocates hundreds of megabytes at once, and on
// small pages most of that time goes to page faults. The C library's allocator backs its large
// regions with transparent huge pages when its "glibc.malloc.hugetlb" tunable asks for it, but
// it reads tunables only as the process starts: so the program starts itself once more, as
// the same process, with the tunable set.

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::base {

// The tunables to start with: `current` with huge pages asked for, or none when `current`
// already says what the allocator does with huge pages (the user's choice, or the restart's).
inline std::optional<std::string> tunables_with_huge_pages(const char* current) {
  constexpr std::string_view kTunable = "glibc.malloc.hugetlb";
  const std::string_view given = current ? current : "";
  if (given.find(kTunable) != std::string_view::npos) return std::nullopt;
  std::string out(given);
  if (!out.empty()) out += ':';
  out += kTunable;
  out += "=1";
  return out;
}

// Replaces the process with the same program under the tunable; returns only when it needs no
// restart or cannot restart, in which case the program runs on as it is.
inline void restart_with_huge_page_heap(char** argv) {
  const auto tunables = tunables_with_huge_pages(std::getenv("GLIBC_TUNABLES"));
  if (!tunables || argv == nullptr || argv[0] == nullptr) return;
  if (::setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
}

}  // namespace zarn::base
