#include "persist/workbook_file_merge.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "doc/doc_root.h"
#include "persist/unreadable_workbook.h"
#include "persist/workbook_load.h"

namespace quillo {

std::filesystem::path workbook_lock_path(const std::filesystem::path& workbook) {
  return workbook.parent_path() / fmt::format(".{}.lock", workbook.filename().string());
}

std::expected<WorkbookFileLock, WorkbookFileLock::Failure> WorkbookFileLock::acquire(
    const std::filesystem::path& workbook, std::chrono::milliseconds wait) {
  const auto path = workbook_lock_path(workbook);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return std::unexpected(Failure(std::generic_category().message(errno)));
  WorkbookFileLock lock(fd);
  // flock has no timed form: try, and sleep a little between tries.
  constexpr auto kStep = std::chrono::milliseconds(20);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      return std::unexpected(Failure(std::generic_category().message(errno)));
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::unexpected(Failure(Busy{}));
    std::this_thread::sleep_for(kStep);
  }
  return lock;
}

std::expected<std::optional<MergedWorkbookFile>, std::string> merge_changed_workbook_file(
    const std::filesystem::path& workbook, const std::optional<WorkbookFileIdentity>& seen,
    const zarn::crdt::Snapshot& ours, std::uint64_t generation) {
  const auto now = workbook_file_identity(workbook);
  if (!now || now == seen) return std::nullopt;
  // Anything but a file there (a folder, a pipe) is not a workbook of another process: the
  // save's own rename refuses it as before.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(workbook, ec)) return std::nullopt;
  auto read = read_workbook_file(workbook);
  std::optional<std::string> unreadable;
  if (!read) {
    // Gone between the two looks: nothing to merge.
    if (read.error().err == ENOENT) return std::nullopt;
    unreadable = read.error().text;
  } else if (auto decoded = decode_workbook(read->bytes); !decoded) {
    unreadable = decoded.error().message;
  } else {
    // Merged raw, a workbook begun apart would hide one of the two: it is copied onto the
    // shared root first.
    zarn::crdt::Document other = doc_on_shared_root_or_copied(std::move(*decoded));
    if (auto merged = other.merge(ours); !merged) {
      unreadable = merged.error().message;
    } else {
      return MergedWorkbookFile{std::move(other), read->identity};
    }
  }
  // Whatever another process left there that cannot be taken in is kept beside, never lost.
  if (auto moved = set_aside_unreadable_workbook(workbook, generation); !moved) {
    return std::unexpected(
        fmt::format("the workbook file changed and could not be read ({}); "
                    "it could not be moved aside: {}",
                    *unreadable, moved.error()));
  }
  return std::nullopt;
}

}  // namespace quillo
