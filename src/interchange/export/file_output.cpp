#include "interchange/export/file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillo {

namespace {

std::string errno_text(int error) {
  return std::system_category().message(error);
}

}  // namespace

std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path,
                                                  std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(errno_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return std::unexpected(errno_text(error));
    }
    if (n == 0) {  // no progress and no error: give up rather than spin
      ::close(fd);
      return std::unexpected(errno_text(EIO));
    }
    done += static_cast<std::size_t>(n);
  }
  // A close error can be the first report of a failed delayed write (NFS, quota).
  if (::close(fd) != 0) return std::unexpected(errno_text(errno));
  return {};
}

}  // namespace quillo
