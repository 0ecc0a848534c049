#include "persist/unreadable_workbook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "persist/workbook_link.h"
#include "runtime/durable/durable.h"

namespace quillo {

namespace {

// Enough names for every earlier file of the same process id and generation.
constexpr int kNameAttempts = 1000;

std::string errno_text(int err) {
  return std::generic_category().message(err);
}

// rename() that fails with EEXIST instead of replacing the destination.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // File systems without RENAME_NOREPLACE: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return -1;
  // Nor hard links: check first, at the cost of a small window.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

}  // namespace

std::filesystem::path unreadable_workbook_path(const std::filesystem::path& workbook,
                                               std::uint32_t pid, std::uint64_t generation) {
  return workbook.parent_path() /
         fmt::format("{}.unreadable-{}-{}", workbook.filename().string(), pid, generation);
}

std::expected<std::filesystem::path, std::string> set_aside_unreadable_workbook(
    const std::filesystem::path& path, std::uint64_t generation) {
  // The file behind a link goes aside beside itself, and the next save writes a new one there
  // through the link; a link that leads nowhere readable goes aside itself.
  const std::filesystem::path workbook = workbook_file_behind_links(path).value_or(path);
  const auto base =
      unreadable_workbook_path(workbook, static_cast<std::uint32_t>(::getpid()), generation);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    auto target =
        attempt == 0 ? base : std::filesystem::path(fmt::format("{}.{}", base.string(), attempt));
    if (rename_no_replace(workbook, target) == 0) {
      // The file is aside either way; a failed sync only risks the rename itself on a crash.
      const auto dir = workbook.parent_path();
      (void)zarn::durable::sync_directory(dir.empty() ? std::filesystem::path(".") : dir);
      return target;
    }
    if (errno != EEXIST) return std::unexpected(errno_text(errno));
  }
  return std::unexpected(errno_text(EEXIST));
}

}  // namespace quillo
