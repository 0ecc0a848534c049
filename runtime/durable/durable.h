#pragma once
// Publishing files so that a reader never sees a half-written one: the bytes go to an
// exclusive temporary file in the destination's directory, are synced, renamed into place,
// and the directory is synced so the rename itself survives a crash.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace zarn::durable {

struct Error {
  std::string message;  // what failed, with the path
  std::error_code code;
};

// Creates `path` exclusively (fails when it exists), writes every byte and fsyncs it.
// A partly written file is removed before the error is returned.
std::expected<void, Error> write_new_file_synced(const std::filesystem::path& path,
                                                 std::span<const std::byte> bytes);

// Renames `from` over `to` and syncs the directory of `to`.
std::expected<void, Error> publish_rename(const std::filesystem::path& from,
                                          const std::filesystem::path& to);

// Fsyncs a directory so that entries created or renamed in it are durable.
std::expected<void, Error> sync_directory(const std::filesystem::path& dir);

// Creates `dir` and its missing ancestors (0777 before the umask) and syncs the parent of each
// folder it creates, so that the new folders survive a crash along with what is put in them.
// `sync` stands in for sync_directory in tests.
using DirectorySync = std::expected<void, Error> (*)(const std::filesystem::path&);
std::expected<void, Error> create_directories_synced(const std::filesystem::path& dir,
                                                     DirectorySync sync = nullptr);

// Atomically replaces (or creates) `path` with `bytes`, creating missing parent directories.
// The temporary file is removed on every failure, so the previous file stays intact.
std::expected<void, Error> write_creating_parent(const std::filesystem::path& path,
                                                 std::span<const std::byte> bytes);
std::expected<void, Error> write_creating_parent(const std::filesystem::path& path,
                                                 std::string_view bytes);

}  // namespace zarn::durable
