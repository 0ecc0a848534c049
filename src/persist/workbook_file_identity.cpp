/*
 * Builds a file's identity from stat, nanosecond mtime included, so same-size rewrites can still
 * differ.
 */
#include "persist/workbook_file_identity.h"

namespace quillo {

WorkbookFileIdentity workbook_file_identity(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::optional<WorkbookFileIdentity> workbook_file_identity(const std::filesystem::path& path) {
  struct stat st;
  // stat follows links, giving the file behind them.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return workbook_file_identity(st);
}

}  // namespace quillo
