#pragma once
// Which file stands at the workbook path: its device, inode, size and modification time. A
// save compares it with the file this process last read or wrote, to notice a file that
// another process wrote meanwhile.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillo {

struct WorkbookFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;

  friend bool operator==(const WorkbookFileIdentity&, const WorkbookFileIdentity&) = default;
};

WorkbookFileIdentity workbook_file_identity(const struct stat& st);
// The identity of the file at `path`; nothing when there is none (or it cannot be examined).
std::optional<WorkbookFileIdentity> workbook_file_identity(const std::filesystem::path& path);

}  // namespace quillo
