#include "persist/workbook_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace quillo {

namespace {

// A relative target leaves "quillo/../../synced" in the path, which a status message would
// show; the folder's real path says the same plainly.
std::filesystem::path shown_plainly(std::filesystem::path file) {
  const auto dir = file.parent_path();
  if (dir.empty()) return file;
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(dir, ec);
  if (ec) return file;
  return real / file.filename();
}

}  // namespace

std::expected<std::filesystem::path, std::string> workbook_file_behind_links(
    const std::filesystem::path& path) {
  const auto error = [](int err) { return std::unexpected(std::generic_category().message(err)); };
  std::filesystem::path at = path;
  for (int followed = 0;; ++followed) {
    struct stat st;
    // Not there (the target of a dangling link included), or not to be examined: whatever
    // touches it next says why.
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      return followed == 0 ? at : shown_plainly(std::move(at));
    }
    if (followed == kMaxWorkbookLinks) return error(ELOOP);
    std::vector<char> target(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0) return error(errno);
    // Changed between the two looks: read it again.
    if (static_cast<std::size_t>(n) >= target.size()) continue;
    const std::filesystem::path next(std::string(target.data(), static_cast<std::size_t>(n)));
    // Not normalised: ".." must climb from where the link really is, through folder links.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
}

}  // namespace quillo
