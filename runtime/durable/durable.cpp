/*
 * Writes files so that a reader sees either the old content or the new, never a part:
 * write_creating_parent makes missing folders with create_directories_synced, writes the bytes
 * under a fresh temporary name beside the target with write_new_file_synced, then publish_rename
 * moves it over the target and syncs the directory. Each step returns std::expected, and a failing
 * step unlinks what it created before passing its Error up. temp_counter, shared by all threads of
 * the process, keeps temporary names distinct.
 */
#include "runtime/durable/durable.h"

#include "runtime/durable/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fmt/format.h>

namespace zarn::durable {
namespace {

// Keeps err as a generic error_code so that callers can compare it with std::errc values, as
// write_creating_parent does with file_exists.
Error errno_error(std::string_view what, const std::filesystem::path& path, int err) {
  return Error{fmt::format("{} {}: {}", what, path.string(), std::generic_category().message(err)),
               std::error_code(err, std::generic_category())};
}

// A bare name such as "a.txt" has an empty parent, which cannot be opened or synced; "." names the
// current directory instead.
std::filesystem::path parent_or_dot(const std::filesystem::path& path) {
  auto parent = path.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

std::expected<void, Error> write_all(int fd, const std::filesystem::path& path,
                                     std::span<const std::byte> bytes) {
  std::size_t done = 0;
  // A short write leaves done below the size and the loop writes the rest; EINTR repeats the same
  // call.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_error("write", path, errno));
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Atomic so that concurrent writers in one process never draw the same suffix; the pid in the name
// separates processes.
std::atomic<unsigned long long> temp_counter{0};

}  // namespace

std::expected<void, Error> write_new_file_synced(const std::filesystem::path& path,
                                                 std::span<const std::byte> bytes) {
  // O_EXCL makes the open fail with EEXIST when the name exists, which write_creating_parent takes
  // as a cue to try another name.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::unexpected(errno_error("create", path, errno));
  // Closes through release so the destructor does not close again, then removes the partial file.
  auto fail = [&](Error e) -> std::expected<void, Error> {
    ::close(fd.release());
    ::unlink(path.c_str());
    return std::unexpected(std::move(e));
  };
  if (auto written = write_all(fd.get(), path, bytes); !written) return fail(written.error());
  if (::fsync(fd.get()) != 0) return fail(errno_error("sync", path, errno));
  if (::close(fd.release()) != 0) {
    // Saved before unlink, which may overwrite errno.
    int err = errno;
    ::unlink(path.c_str());
    return std::unexpected(errno_error("close", path, err));
  }
  return {};
}

std::expected<void, Error> sync_directory(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(errno_error("open directory", dir, errno));
  if (::fsync(fd.get()) != 0) return std::unexpected(errno_error("sync directory", dir, errno));
  return {};
}

std::expected<void, Error> create_directories_synced(const std::filesystem::path& dir,
                                                     DirectorySync sync) {
  if (sync == nullptr) sync = sync_directory;
  // The missing folders, deepest first.
  std::vector<std::filesystem::path> missing;
  // Walks up to the first ancestor that exists; for a/b/c where only a exists, missing holds a/b/c
  // then a/b, created in reverse.
  for (std::filesystem::path at = dir; !at.empty(); at = at.parent_path()) {
    struct stat st;
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode))
        return std::unexpected(errno_error("create directory", at, ENOTDIR));
      break;
    }
    if (errno != ENOENT) return std::unexpected(errno_error("create directory", at, errno));
    missing.push_back(at);
    // A root path is its own parent, so without this check the walk would never end.
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) != 0) {
      // Made by someone else meanwhile: theirs to sync.
      if (errno == EEXIST) continue;
      return std::unexpected(errno_error("create directory", *it, errno));
    }
    // The new folder's entry lives in its parent, so the parent is synced after each mkdir.
    if (auto synced = sync(parent_or_dot(*it)); !synced) return synced;
  }
  return {};
}

std::expected<void, Error> publish_rename(const std::filesystem::path& from,
                                          const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return std::unexpected(errno_error("rename onto", to, errno));
  }
  return sync_directory(parent_or_dot(to));
}

std::expected<void, Error> write_creating_parent(const std::filesystem::path& path,
                                                 std::span<const std::byte> bytes) {
  // A path ending in a separator, or an empty one, has no file name to write.
  if (path.filename().empty()) {
    return std::unexpected(Error{fmt::format("no file name in {}", path.string()),
                                 std::make_error_code(std::errc::invalid_argument)});
  }
  auto dir = parent_or_dot(path);
  if (auto made = create_directories_synced(dir); !made) return made;
  // A name taken by a concurrent writer (or a stale file of a crashed one) is skipped.
  constexpr int kAttempts = 16;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto temp = dir / fmt::format(".{}.{}-{}.tmp", path.filename().string(), ::getpid(),
                                  temp_counter.fetch_add(1));
    auto written = write_new_file_synced(temp, bytes);
    if (!written) {
      // Only a taken name is retried, up to kAttempts times; any other error ends the write.
      if (written.error().code == std::errc::file_exists) continue;
      return written;
    }
    if (auto published = publish_rename(temp, path); !published) {
      ::unlink(temp.c_str());
      return published;
    }
    return {};
  }
  return std::unexpected(Error{fmt::format("no free temporary name beside {}", path.string()),
                               std::make_error_code(std::errc::file_exists)});
}

std::expected<void, Error> write_creating_parent(const std::filesystem::path& path,
                                                 std::string_view bytes) {
  // Views the characters as bytes without copying them.
  return write_creating_parent(
      path,
      std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
}

}  // namespace zarn::durable
